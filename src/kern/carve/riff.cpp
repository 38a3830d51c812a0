// RIFF (AVI, WAV, WebP): one chunk whose size covers the whole file.
#include "kern/carve/media.hpp"
#include "kern/carve/herkenners.hpp"

namespace kern {

std::optional<Treffer> riff_lengte(Leesvenster& venster) {
    auto kop = lees_venster(venster, 0, 12);
    if (!kop) return std::nullopt;
    const uint64_t grootte = lees_u32_le(*kop, 4);
    if (grootte <= 4) return std::nullopt;
    // An odd-sized chunk is followed by one padding byte.
    const uint64_t lengte = grootte + 8 + (grootte & 1);
    const uint32_t soort = lees_u32_be(*kop, 8);
    const char* woord = soort == 0x41564920 /* "AVI " */ ? "avi" : soort == 0x57415645 /* "WAVE" */ ? "wav" : "webp";
    return Treffer{woord, lengte};
}

namespace {
bool riff_handtekening(Bytes probe) {
    if (!begint_met(probe, "RIFF") || probe.size() < 12) return false;
    const Bytes soort = probe.subspan(8, 4);
    return begint_met(soort, "AVI ") || begint_met(soort, "WAVE") || begint_met(soort, "WEBP");
}
}  // namespace

const Herkenner riff_herkenner{"RIFF", "R", riff_handtekening, riff_lengte, "RI"};

}  // namespace kern
