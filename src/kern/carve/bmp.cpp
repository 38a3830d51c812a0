// BMP: the file header states the file's size.
#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

bool bmp_handtekening(Bytes p) {
    if (p.size() < 18 || p[0] != 'B' || p[1] != 'M' || lees_u32_le(p, 6) != 0) return false;
    // The known DIB header sizes (not 64: OS/2 2.x headers are too rare to tell from noise).
    switch (lees_u32_le(p, 14)) {
        case 12: case 40: case 52: case 56: case 108: case 124: return true;
        default: return false;
    }
}

}  // namespace

std::optional<Treffer> bmp_lengte(Leesvenster& v) {
    auto kop = lees_venster(v, 0, 32);
    if (!kop) return std::nullopt;
    const uint64_t grootte = lees_u32_le(*kop, 2);
    const uint64_t pixels = lees_u32_le(*kop, 10);
    if (grootte < 65 || grootte > 524288000 || pixels >= grootte) return std::nullopt;
    return Treffer{"bmp", grootte};
}

const Herkenner bmp_herkenner{"BMP", "B", bmp_handtekening, bmp_lengte, "BM"};

}  // namespace kern
