#pragma once
// Preview pictures of found files: a PNG (or a camera's own embedded JPEG) held in memory.
//
// The bytes come from damaged or hostile disks. Decoding goes through libvips with its untrusted
// loaders blocked and through LibRaw for camera RAW, both in the picture module (beeldmodule/), which
// is opened on the first preview only; the Photoshop composite image, Windows bitmaps, the binary EPS
// preview and the embedded JPEG of RAW files are read in the engine with checked offsets only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "kern/bytes.hpp"

namespace kern {

// The longer side of every preview.
inline constexpr uint32_t VOORBEELD_ZIJDE = 1600;
// Pictures of this size or more are not decoded (the decoders take lengths of 32 bits).
inline constexpr uint64_t GROOTSTE_BEELD_INVOER = 1ULL << 32;
// The most pixels a picture may claim: a few bytes of header could otherwise ask for minutes of work.
inline constexpr uint64_t GROOTSTE_PIXELS = 400'000'000;

struct Voorbeeld {
    std::string mime;  // "image/png" or "image/jpeg"
    std::vector<uint8_t> beeld;
};

// A preview for the bytes of a picture with the given (lower-case) extension, or the Dutch message
// that tells the user why there is none.
tl::expected<Voorbeeld, std::string> voorbeeld_beeld(std::string_view ext, Bytes data);

// Decodes any picture the decoders know (frame 0), reduces it to at most 1600 pixels on the longer
// side and encodes it as a 32-bit RGBA PNG; nothing when it cannot.
std::optional<std::vector<uint8_t>> wic_naar_png(Bytes data);

// Rows of 3 bytes per pixel (red, green, blue) without padding, as a 32-bit RGBA PNG.
std::optional<std::vector<uint8_t>> rgb_naar_png(Bytes pixels, uint32_t breedte, uint32_t hoogte);

// Unpacks one PackBits row as Photoshop writes them into rij; bytes no header reaches stay as they are.
void packbits_uitpakken(Bytes ingepakt, std::span<uint8_t> rij);

// The size a picture of breedte x hoogte is reduced to: both sides times 1600 / the longer side,
// truncated and at least 1, when the longer side is above 1600; unchanged otherwise.
inline std::pair<uint32_t, uint32_t> voorbeeld_maat(uint32_t breedte, uint32_t hoogte) {
    const uint64_t langste = breedte > hoogte ? breedte : hoogte;
    if (langste <= VOORBEELD_ZIJDE) return {breedte, hoogte};
    auto zijde = [&](uint64_t z) { return static_cast<uint32_t>(z * VOORBEELD_ZIJDE / langste > 1 ? z * VOORBEELD_ZIJDE / langste : 1); };
    return {zijde(breedte), zijde(hoogte)};
}

// Pixels of 3 bytes (red, green, blue), row after row.
struct RgbBeeld {
    std::vector<uint8_t> pixels;
    uint32_t breedte = 0;
    uint32_t hoogte = 0;
};

// The composite image of a PSD or PSB file, reduced by whole steps to at most 1600 pixels a side.
std::optional<RgbBeeld> psd_samengesteld(Bytes data);

// The pixels of a Windows bitmap (BMP: 1, 4, 8, 16, 24 and 32 bits, uncompressed or with bit masks),
// every u-th row and column when the longer side is above 3200 (u the smallest step that brings it
// there); the original width and height come along for the preview's exact size.
struct BmpBeeld {
    RgbBeeld beeld;
    uint32_t breedte = 0;
    uint32_t hoogte = 0;
};
std::optional<BmpBeeld> bmp_lezen(Bytes data);

// The TIFF preview inside a binary EPS file (header C5 D0 D3 C6).
std::optional<Bytes> eps_voorbeeld(Bytes data);

// The longest complete JPEG (FF D8 FF up to its end-of-image marker) inside the data, whatever its
// length; nothing when there is none.
std::optional<Bytes> grootste_jpeg(Bytes data);

}  // namespace kern
