#pragma once
// Byte readers and the one gate for offsets and lengths that come from a disk.
//
// The readers do no range handling: a caller first takes a checked slice (plak) or has otherwise made
// sure the field lies inside the buffer. Every offset + length read from a disk goes through plak or
// the checked arithmetic below, never through a plain "+".
#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace kern {

using Bytes = std::span<const uint8_t>;

inline uint16_t lees_u16_le(Bytes b, size_t o) { return static_cast<uint16_t>(b[o] | (b[o + 1] << 8)); }
inline uint32_t lees_u32_le(Bytes b, size_t o) {
    return static_cast<uint32_t>(b[o]) | static_cast<uint32_t>(b[o + 1]) << 8 | static_cast<uint32_t>(b[o + 2]) << 16 |
           static_cast<uint32_t>(b[o + 3]) << 24;
}
inline uint64_t lees_u64_le(Bytes b, size_t o) {
    return static_cast<uint64_t>(lees_u32_le(b, o)) | static_cast<uint64_t>(lees_u32_le(b, o + 4)) << 32;
}
inline uint16_t lees_u16_be(Bytes b, size_t o) { return static_cast<uint16_t>(b[o] << 8 | b[o + 1]); }
inline uint32_t lees_u32_be(Bytes b, size_t o) {
    return static_cast<uint32_t>(b[o]) << 24 | static_cast<uint32_t>(b[o + 1]) << 16 | static_cast<uint32_t>(b[o + 2]) << 8 |
           static_cast<uint32_t>(b[o + 3]);
}
inline uint64_t lees_u64_be(Bytes b, size_t o) {
    return static_cast<uint64_t>(lees_u32_be(b, o)) << 32 | static_cast<uint64_t>(lees_u32_be(b, o + 4));
}

// a + b, or nothing when it does not fit in 64 bits.
inline std::optional<uint64_t> som(uint64_t a, uint64_t b) {
    uint64_t uit;
    if (__builtin_add_overflow(a, b, &uit)) return std::nullopt;
    return uit;
}

// a * b, or nothing when it does not fit in 64 bits.
inline std::optional<uint64_t> product(uint64_t a, uint64_t b) {
    uint64_t uit;
    if (__builtin_mul_overflow(a, b, &uit)) return std::nullopt;
    return uit;
}

// The bytes [offset, offset + lengte) of data, or nothing when they do not lie wholly inside it.
inline std::optional<Bytes> plak(Bytes data, uint64_t offset, uint64_t lengte) {
    if (offset > data.size() || lengte > data.size() - offset) return std::nullopt;
    return data.subspan(static_cast<size_t>(offset), static_cast<size_t>(lengte));
}

// Whether a field of the given width at offset lies inside data.
inline bool past(Bytes data, uint64_t offset, uint64_t breedte) { return plak(data, offset, breedte).has_value(); }

}  // namespace kern
