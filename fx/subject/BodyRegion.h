// The square, rotated region of the picture a performer's landmark network looks at. Positions are
// in frame units: x right from 0 to the picture's aspect (width / height), y down from 0 to 1, so a
// square region stays square in pixels and turns without shearing.
#pragma once

namespace fx {

struct FramePoint {
    float x = 0.0f;
    float y = 0.0f;
};

struct BodyRegion {
    FramePoint centre;
    float side = 0.0f;  // in picture heights
    float angle = 0.0f; // radians; 0 is upright, positive turns the region's top to the right
};

// The region from the performer's hip centre and a point on the circle around the whole body,
// as the pose networks place those two: centred on the hips, the body's direction up, 2.5 radii
// on a side.
BodyRegion regionFromAlignmentPoints(FramePoint hips, FramePoint bodyTop);

// A detection's region for a body the picture's bottom edge may cut. Seeing only the upper body, the
// person detector puts the hips at the lowest part it sees (a chest, a waist), which makes the region
// a smaller person's, and the landmark network then keeps that reading. A region that runs past the
// bottom of the picture with its hips inside is stretched down its axis until the hips reach the
// edge, its top held (so it grows to less than twice its side). Regions turned more than 60 degrees
// from upright, or inside the picture, come back as they are.
BodyRegion reachedToPictureBottom(const BodyRegion& region);

// A point of the region, from region coordinates u, v in 0..1 (v down, as the network sees it).
FramePoint regionToFrame(const BodyRegion& region, float u, float v);

// The region coordinates of a frame point; outside 0..1 when it lies outside the region.
FramePoint frameToRegion(const BodyRegion& region, FramePoint p);

// The region to follow next, from the one this frame was cut from and the one its landmarks give:
// small moves (camera noise, the network's own jitter) are damped, so the crop and its segmentation
// hold still; moves of a tenth of the region and more are followed at once.
BodyRegion steadiedRegion(const BodyRegion& previous, const BodyRegion& measured);

// Area of the intersection over the union of the two regions' axis-aligned bounding boxes: enough to
// tell one performer from another.
float regionOverlap(const BodyRegion& a, const BodyRegion& b);

} // namespace fx
