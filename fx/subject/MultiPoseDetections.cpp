#include "fx/subject/MultiPoseDetections.h"

#include <algorithm>
#include <cmath>

namespace fx {

namespace {

// A keypoint that gives a performer's direction and reach.
constexpr float kKeypointSeen = 0.2f;
// The top of a body from its hips, at least, in torso lengths (a whole body's hips to the top of
// its head, where the head's keypoints are not seen).
constexpr float kTorsoReach = 1.5f;
// Beyond its farthest seen keypoint (a nose, a wrist held up) the body reaches this much further.
constexpr float kKeypointMargin = 1.1f;
// A standing body's hips to the top of its head, at least: in ear-to-ear widths of its head and in
// shoulder widths (seen from the front; a profile narrows both, never widens them).
constexpr float kReachPerHeadWidth = 4.0f;
constexpr float kReachPerShoulderWidth = 2.0f;
// Such a body's shoulders lie this far of that reach above its hips.
constexpr float kShouldersToHips = 0.6f;
// A box reaching this close to the picture's bottom edge (two of the heads' cells) is cut by it.
constexpr float kCutByTheEdge = 2.0f / kMultiPoseGrid;

using Keypoints = float[kMultiPoseKeypoints][3];

FramePoint midpoint(const float (&a)[3], const float (&b)[3]) {
    return {(a[0] + b[0]) * 0.5f, (a[1] + b[1]) * 0.5f};
}

float apart(const float (&a)[3], const float (&b)[3]) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

bool bothConfident(const Keypoints& k, int32_t a, int32_t b) {
    return k[a][2] > kKeypointConfident && k[b][2] > kKeypointConfident;
}

// The least reach of a body with the head and shoulders seen; 0 when neither is.
float proportionsReach(const Keypoints& k) {
    float reach = 0.0f;
    if (bothConfident(k, kKeypointLeftEar, kKeypointRightEar)) {
        reach = kReachPerHeadWidth * apart(k[kKeypointLeftEar], k[kKeypointRightEar]);
    }
    if (bothConfident(k, kKeypointLeftShoulder, kKeypointRightShoulder)) {
        reach = std::max(reach,
                         kReachPerShoulderWidth * apart(k[kKeypointLeftShoulder], k[kKeypointRightShoulder]));
    }
    return reach;
}

struct AlignmentPoints {
    FramePoint hips, top; // input units (square pixels: the input is square)
    HipsFrom hipsFrom = HipsFrom::LowestPartSeen;
};

// The hips: seen (on average); else the lower of where a body as wide at the head and shoulders has them and,
// for a body the picture's bottom edge (`pictureBottom`, input units) cuts, that edge; else the
// network's own guess of them.
AlignmentPoints alignmentPoints(const MultiPosePerson& p, float pictureBottom) {
    const Keypoints& k = p.keypoints;
    AlignmentPoints a;
    const FramePoint shoulders = midpoint(k[kKeypointLeftShoulder], k[kKeypointRightShoulder]);
    float reach = proportionsReach(k);
    a.hips = midpoint(k[kKeypointLeftHip], k[kKeypointRightHip]);
    a.hipsFrom = HipsFrom::LowestPartSeen;
    if (k[kKeypointLeftHip][2] + k[kKeypointRightHip][2] > 2.0f * kKeypointSeen) {
        a.hipsFrom = HipsFrom::Seen;
    } else {
        const bool cut = p.box[3] >= pictureBottom - kCutByTheEdge;
        if (cut) {
            a.hips.y = pictureBottom;
        }
        const float belowShoulders = shoulders.y + kShouldersToHips * reach;
        if (bothConfident(k, kKeypointLeftShoulder, kKeypointRightShoulder) && reach > 0.0f &&
            (!cut || belowShoulders > a.hips.y)) {
            a.hips = {shoulders.x, belowShoulders};
            a.hipsFrom = HipsFrom::Proportions;
        }
    }
    float dx = shoulders.x - a.hips.x;
    float dy = shoulders.y - a.hips.y;
    const float torso = std::hypot(dx, dy);
    const bool torsoSeen =
        std::min({k[kKeypointLeftHip][2], k[kKeypointRightHip][2], k[kKeypointLeftShoulder][2],
                  k[kKeypointRightShoulder][2]}) > kKeypointSeen;
    if (torsoSeen && torso > 1e-4f) {
        dx /= torso, dy /= torso;
    } else {
        dx = 0.0f, dy = -1.0f; // upright
    }
    for (const auto& point : k) {
        if (point[2] > kKeypointSeen) {
            reach = std::max(reach, kKeypointMargin * std::hypot(point[0] - a.hips.x, point[1] - a.hips.y));
        }
    }
    // From hips placed lower than they are (an edge, a guess) the torso would reach too far.
    if (a.hipsFrom == HipsFrom::Seen || reach == 0.0f) {
        reach = std::max(reach, kTorsoReach * torso);
    }
    a.top = {a.hips.x + dx * reach, a.hips.y + dy * reach};
    return a;
}

} // namespace

void detectionsFromPeople(const std::vector<MultiPosePerson>& people, const Letterbox& box, float aspect,
                          float minScore, std::vector<PoseDetection>& found) {
    found.clear();
    constexpr float kSide = static_cast<float>(kPoseDetectorSide);
    const auto toFrame = [&](FramePoint p) {
        return FramePoint{(p.x * kSide - static_cast<float>(box.x)) / static_cast<float>(box.width) * aspect,
                          (p.y * kSide - static_cast<float>(box.y)) / static_cast<float>(box.height)};
    };
    const float pictureBottom = static_cast<float>(box.y + box.height) / kSide;
    for (const MultiPosePerson& p : people) {
        if (!(p.score >= minScore)) {
            continue;
        }
        PoseDetection d;
        d.score = p.score;
        const FramePoint low = toFrame({p.box[0], p.box[1]});
        const FramePoint high = toFrame({p.box[2], p.box[3]});
        d.box[0] = low.x, d.box[1] = low.y, d.box[2] = high.x, d.box[3] = high.y;
        const AlignmentPoints a = alignmentPoints(p, pictureBottom);
        d.hips = toFrame(a.hips);
        d.bodyTop = toFrame(a.top);
        d.hipsFrom = a.hipsFrom;
        found.push_back(d);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const PoseDetection& a, const PoseDetection& b) { return a.score > b.score; });
}

} // namespace fx
