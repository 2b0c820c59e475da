// The GLSL texts of the datamosh effect: three free-standing passes and the composite body.
#pragma once

namespace fx {

// "mosh-luma": input -> analysis picture. Target GL_R8: red = BT.709 luma of the un-premultiplied
// input, 0..1.
extern const char moshLumaPassSource[];

// "mosh-motion": one fragment per block. Target GL_RGBA16F: x, y = displacement in texture
// coordinates from the block in the current picture to its match in the previous one; z = best
// cost with the distance cost; w = unpenalised cost of zero motion.
extern const char moshMotionPassSource[];

// "mosh-update": the new mosh picture. Target GL_RGBA8: premultiplied RGBA, the old mosh picture
// moved along the block vectors with some live picture mixed in, or the live picture on a keyframe.
extern const char moshUpdatePassSource[];

// The datamosh picture for effect bodies: vec4 moshComposite(vec2 uv) with its sampler uMoshTex.
// The sharp input where the mosh picture still matches it, else the mosh picture, with optional
// vertical stripes ("Scanlines", uP[7]).
extern const char moshCompositeSource[];

// Main pass body of the datamosh: the composite itself.
const char* datamoshEffectBody();

} // namespace fx
