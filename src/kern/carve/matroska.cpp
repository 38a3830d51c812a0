// Matroska and WebM: an EBML header, then one Segment element whose size runs to the end of the file.
#include <bit>

#include "kern/carve/media.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/tekstzoeken.hpp"

namespace kern {

std::optional<Vint> lees_vint(Leesvenster& venster, uint64_t offset) {
    auto eerste = lees_venster(venster, offset, 1);
    if (!eerste || (*eerste)[0] == 0) return std::nullopt;
    const uint8_t b = (*eerste)[0];
    const uint8_t lengte = static_cast<uint8_t>(std::countl_zero(b) + 1);
    const uint8_t masker = static_cast<uint8_t>(0xFF >> lengte);  // the value bits after the marker
    uint64_t waarde = b & masker;
    bool alles_een = (b & masker) == masker;
    if (lengte > 1) {
        auto start = som(offset, 1);
        if (!start) return std::nullopt;
        auto rest = lees_venster(venster, *start, lengte - 1);
        if (!rest) return std::nullopt;
        for (uint8_t c : *rest) {
            waarde = waarde << 8 | c;
            alles_een = alles_een && c == 0xFF;
        }
    }
    if (alles_een) return Vint{std::nullopt, lengte};
    return Vint{waarde, lengte};
}

std::optional<Treffer> mkv_lengte(Leesvenster& venster) {
    constexpr uint64_t MKV_MAXIMUM = 68719476736ULL;
    auto kop = lees_vint(venster, 4);
    if (!kop || !kop->waarde || *kop->waarde > 256) return std::nullopt;
    const uint64_t kop_begin = 4 + kop->lengte;
    auto koptekst = lees_venster(venster, kop_begin, *kop->waarde);
    if (!koptekst) return std::nullopt;
    const std::string woord = bevat(*koptekst, "webm") ? "webm" : "mkv";

    const uint64_t p = kop_begin + *kop->waarde;  // at most 4 + 8 + 256
    auto segment_id = lees_venster(venster, p, 4);
    if (!segment_id || lees_u32_be(*segment_id, 0) != 0x18538067) return std::nullopt;
    auto segment = lees_vint(venster, p + 4);
    if (!segment || !segment->waarde) return std::nullopt;  // unknown size: no end to give
    auto einde = som(p + 4 + segment->lengte, *segment->waarde);
    if (!einde || *einde > MKV_MAXIMUM) return std::nullopt;
    return Treffer{woord, *einde};
}

namespace {
bool matroska_handtekening(Bytes probe) { return begint_met(probe, "\x1A\x45\xDF\xA3"); }
}  // namespace

const Herkenner matroska_herkenner{"Matroska", "\x1A", matroska_handtekening, mkv_lengte, "\x1A\x45"};

}  // namespace kern
