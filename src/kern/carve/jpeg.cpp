// JPEG: walk the markers from the start of image; a scan's entropy-coded data are searched for the
// next marker. The end is the end-of-image marker.
#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_POSITIE = 209715200;  // a damaged marker chain stops here

bool jpeg_handtekening(Bytes p) {
    if (p.size() < 4 || p[0] != 0xFF || p[1] != 0xD8 || p[2] != 0xFF) return false;
    uint8_t m = p[3];
    return (m >= 0xE0 && m <= 0xEF) || m == 0xC0 || m == 0xC2 || m == 0xC4 || m == 0xDB || m == 0xFE;
}

bool herstart_of_vulling(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

}  // namespace

std::optional<Treffer> jpg_lengte(Leesvenster& v) {
    uint64_t p = 2;
    uint32_t segmenten = 0;
    for (;;) {
        auto kop = lees_venster(v, p, 4);
        if (!kop || (*kop)[0] != 0xFF) return std::nullopt;
        const uint8_t m = (*kop)[1];
        if (herstart_of_vulling(m)) {
            p += 2;
        } else if (m == 0xFF) {
            p += 1;  // a fill byte before the marker
        } else if (m == 0xD8) {
            return std::nullopt;
        } else if (m == 0xD9) {
            if (segmenten >= 2) return Treffer{"jpg", p + 2};
            return std::nullopt;
        } else {
            const uint16_t l = lees_u16_be(*kop, 2);
            if (l < 2) return std::nullopt;
            p += 2 + l;
            if (m != 0xDA) {
                ++segmenten;
            } else {
                // Entropy-coded data: FF 00 is a stuffed byte, FF D0..D7 a restart, FF FF a fill.
                uint64_t q = p;
                for (;;) {
                    auto ff = zoek_vooruit(v, q, std::string_view("\xFF", 1));
                    if (!ff) return std::nullopt;
                    auto na = venster_u8(v, *ff + 1);
                    if (!na) return std::nullopt;
                    if (*na == 0x00 || (*na >= 0xD0 && *na <= 0xD7)) {
                        q = *ff + 2;
                    } else if (*na == 0xFF) {
                        q = *ff + 1;
                    } else if (*na == 0xD9) {
                        return Treffer{"jpg", *ff + 2};
                    } else {
                        p = *ff;
                        ++segmenten;
                        break;
                    }
                }
            }
        }
        if (p > GROOTSTE_POSITIE) return std::nullopt;
    }
}

const Herkenner jpeg_herkenner{"JPEG", "\xFF", jpeg_handtekening, jpg_lengte, "\xFF\xD8"};

}  // namespace kern
