// Pieces of a hostile FFGL host for the plugMain fuzzer: values, indices, sizes and instance IDs
// chosen by the fuzzer's bytes, and the host's own GL objects that frames may name.
#pragma once

#include "ffgl/FfglAbi.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qorfx::fuzz {

// The host's GL objects, made once per process in the fuzzer's context.
struct HostObjects {
    uint32_t pictureTexture = 0; // 64x64 RGBA8 with a pattern
    uint32_t smallTexture = 0;   // 24x16 RGBA8
    uint32_t volumeTexture = 0;  // a 3D texture: the wrong target for an input
    uint32_t deletedTexture = 0; // a name that was a texture once
    uint32_t fbo = 0;            // 64x64 RGBA8 framebuffer the plug-in draws into
    uint32_t fboTexture = 0;
    uint32_t otherFbo = 0; // 32x32
};

bool createHostObjects(HostObjects& objects);

// Heap copies of the records of one call, each exactly its own size, so that AddressSanitizer
// sees any read or write beyond a record.
class RecordArena {
  public:
    template <typename Record> Record* make() {
        blocks.push_back(std::make_unique<uint8_t[]>(sizeof(Record)));
        return new (blocks.back().get()) Record{};
    }
    uint8_t* bytes(size_t size) {
        blocks.push_back(std::make_unique<uint8_t[]>(size == 0 ? 1 : size));
        return blocks.back().get();
    }

  private:
    std::vector<std::unique_ptr<uint8_t[]>> blocks;
};

// Float bits: NaN, infinities, -0, denormals, huge and ordinary values, the integer 1 some hosts
// send for booleans, or any bits at all.
uint32_t pickValueBits(FuzzedDataProvider& in);
// A parameter or element index: in range, just past it, or far out.
uint32_t pickIndex(FuzzedDataProvider& in, uint32_t count);
// A frame side: mostly small, sometimes 0, or beyond any GL texture size. Never a valid size so
// large that one call would take long.
uint32_t pickSide(FuzzedDataProvider& in);
// A GL texture name: the host's textures, 0, a deleted or forged name, a framebuffer's name.
uint32_t pickTextureName(FuzzedDataProvider& in, const HostObjects& objects);
uint32_t pickFramebufferName(FuzzedDataProvider& in, const HostObjects& objects);
// A NUL-terminated string of up to 40 bytes from the input, or null.
const char* pickText(FuzzedDataProvider& in, RecordArena& arena);

} // namespace qorfx::fuzz
