#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

// Float storage that starts on a cache line. Tensor offsets and weight rows are multiples of 64
// bytes; on top of malloc's 16-byte alignment every 512-bit load and every other 256-bit load
// would straddle two lines.
namespace fx {

inline constexpr std::align_val_t kCacheLine{64};

template <typename T> struct CacheLineAllocator {
    using value_type = T;
    CacheLineAllocator() = default;
    template <typename U> CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kCacheLine)); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, kCacheLine); }
    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
    friend bool operator!=(const CacheLineAllocator&, const CacheLineAllocator&) { return false; }
};

using AlignedFloats = std::vector<float, CacheLineAllocator<float>>;

struct CacheLineDelete {
    void operator()(float* p) const noexcept { ::operator delete[](p, kCacheLine); }
};

// Left unset, so untouched pages cost no resident memory.
using UnsetAlignedFloats = std::unique_ptr<float[], CacheLineDelete>;

inline UnsetAlignedFloats unsetAlignedFloats(std::size_t count) {
    return UnsetAlignedFloats(static_cast<float*>(::operator new[](count * sizeof(float), kCacheLine)));
}

} // namespace fx
