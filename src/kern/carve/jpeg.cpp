// JPEG: walk the markers from the start of image; a scan's entropy-coded data are searched for the
// next marker. The end is the end-of-image marker.
#include <cstdint>

#include "kern/carve/herkenners.hpp"
#include "kern/carve/looppad.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_POSITIE = 209715200;  // a damaged marker chain stops here

bool jpeg_handtekening(Bytes p) {
    if (p.size() < 4 || p[0] != 0xFF || p[1] != 0xD8 || p[2] != 0xFF) return false;
    uint8_t m = p[3];
    return (m >= 0xE0 && m <= 0xEF) || m == 0xC0 || m == 0xC2 || m == 0xC4 || m == 0xDB || m == 0xFE;
}

bool herstart_of_vulling(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

// How the walk ended: at an end-of-image marker between segments, which needs two segments before
// it, or inside a scan's data, which needs none.
constexpr uint8_t EINDE_NA_MARKERS = 1;
constexpr uint8_t EINDE_IN_SCAN = 2;

}  // namespace

std::optional<Treffer> jpg_lengte(Leesvenster& v) {
    // One step of the marker walk at hit-relative p: a marker, or a scan header with its
    // entropy-coded data up to the next marker. A marked step is a segment.
    auto stap = [&](uint64_t p, uint8_t) -> Kettingstap {
        auto kop = lees_venster(v, p, 4);
        if (!kop || (*kop)[0] != 0xFF) return {Looppad::Afloop::Niets};
        const uint8_t m = (*kop)[1];
        if (herstart_of_vulling(m)) return {Looppad::Afloop::Open, 2};
        if (m == 0xFF) return {Looppad::Afloop::Open, 1};  // a fill byte before the marker
        if (m == 0xD8) return {Looppad::Afloop::Niets};
        if (m == 0xD9) return {Looppad::Afloop::Klaar, 2, 0, false, EINDE_NA_MARKERS};
        const uint16_t l = lees_u16_be(*kop, 2);
        if (l < 2) return {Looppad::Afloop::Niets};
        if (m != 0xDA) return {Looppad::Afloop::Open, 2ULL + l, 0, true};
        // Entropy-coded data: FF 00 is a stuffed byte, FF D0..D7 a restart, FF FF a fill.
        uint64_t q = p + 2 + l;
        for (;;) {
            auto ff = zoek_vooruit(v, q, std::string_view("\xFF", 1));
            if (!ff) return {Looppad::Afloop::Niets};
            auto na = venster_u8(v, *ff + 1);
            if (!na) return {Looppad::Afloop::Niets};
            if (*na == 0x00 || (*na >= 0xD0 && *na <= 0xD7)) {
                q = *ff + 2;
            } else if (*na == 0xFF) {
                q = *ff + 1;
            } else if (*na == 0xD9) {
                return {Looppad::Afloop::Klaar, *ff + 2 - p, 0, false, EINDE_IN_SCAN};
            } else {
                return {Looppad::Afloop::Open, *ff - p, 0, true};  // the scan itself counts as a segment
            }
        }
    };
    // Positions past the limit end the walk with no file; the search through a scan's data is
    // bounded only by the end of the source. basis + limit does not overflow (basis < 2^63).
    Ketting eigen;
    const KettingLoop loop = loop_ketting(eigen, v.geheugen, "jpeg", v, v.basis + 2, 0, v.basis + GROOTSTE_POSITIE,
                                          UINT64_MAX, stap);
    if (loop.pad->afloop != Looppad::Afloop::Klaar) return std::nullopt;
    if (loop.pad->uitgang == EINDE_NA_MARKERS && loop.merken() < 2) return std::nullopt;
    return Treffer{"jpg", loop.pad->verder - v.basis};
}

const Herkenner jpeg_herkenner{"JPEG", "\xFF", jpeg_handtekening, jpg_lengte, "\xFF\xD8"};

}  // namespace kern
