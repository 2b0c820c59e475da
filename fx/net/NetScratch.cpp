#include "fx/net/NetScratch.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QORFX_NET_POISONS 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QORFX_NET_POISONS 1
#endif

#ifdef QORFX_NET_POISONS
#include <sanitizer/asan_interface.h>
#endif

namespace fx {
namespace {

void poison(float* floats, int64_t count) {
#ifdef QORFX_NET_POISONS
    ASAN_POISON_MEMORY_REGION(floats, static_cast<size_t>(count) * sizeof(float));
#else
    (void)floats;
    (void)count;
#endif
}

void unpoison(float* floats, int64_t count) {
#ifdef QORFX_NET_POISONS
    ASAN_UNPOISON_MEMORY_REGION(floats, static_cast<size_t>(count) * sizeof(float));
#else
    (void)floats;
    (void)count;
#endif
}

} // namespace

NetScratch::~NetScratch() {
    unpoison(floats.get(), count);
}

void NetScratch::reserve(int64_t wanted) {
    if (wanted <= count) {
        return;
    }
    // Left unset: every float is written during a run before it is read, and untouched pages of
    // the new block cost no resident memory while the old one is still held.
    UnsetAlignedFloats bigger = unsetAlignedFloats(static_cast<size_t>(wanted));
    unpoison(floats.get(), count);
    floats = std::move(bigger);
    count = wanted;
    poison(floats.get(), count);
}

float* NetScratch::lend(int64_t wanted) {
    unpoison(floats.get(), wanted);
    return floats.get();
}

void NetScratch::takeBack() {
    poison(floats.get(), count);
}

} // namespace fx
