#pragma once
// Length rules of the deep scan for audio and video containers: ISO base media (MP4, QuickTime, M4A,
// 3GP, HEIC, AVIF, CR3), Matroska and WebM, RIFF (AVI, WAV, WebP) and MP3 with an ID3v2 tag.
#include <cstdint>
#include <optional>

#include "kern/carve/venster.hpp"

namespace kern {

std::optional<Treffer> iso_lengte(Leesvenster& venster);
std::optional<Treffer> mkv_lengte(Leesvenster& venster);
std::optional<Treffer> riff_lengte(Leesvenster& venster);
std::optional<Treffer> mp3_lengte(Leesvenster& venster);

// One EBML variable-length number: its value (absent when every value bit is 1, "unknown size")
// and the number of bytes it occupies (1 to 8).
struct Vint {
    std::optional<uint64_t> waarde;
    uint8_t lengte = 0;
};
std::optional<Vint> lees_vint(Leesvenster& venster, uint64_t offset);

}  // namespace kern
