// Binary EPS (the DOS EPS header): three sections given by offset and length; the file ends where
// the furthest of them ends.
#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

bool eps_handtekening(Bytes p) { return begint_met(p, "\xC5\xD0\xD3\xC6"); }

}  // namespace

std::optional<Treffer> eps_lengte(Leesvenster& v) {
    auto kop = lees_venster(v, 0, 30);
    if (!kop) return std::nullopt;
    uint64_t einde = 30;
    for (size_t veld : {4, 12, 20}) {  // PostScript, Windows metafile, TIFF preview
        const uint64_t begin = lees_u32_le(*kop, veld);
        const uint64_t lengte = lees_u32_le(*kop, veld + 4);
        if (lengte != 0) einde = std::max(einde, begin + lengte);  // two 32-bit values cannot overflow
    }
    if (einde < 31 || einde > 1073741824) return std::nullopt;
    return Treffer{"eps", einde};
}

const Herkenner eps_herkenner{"EPS", "\xC5", eps_handtekening, eps_lengte, "\xC5\xD0"};

}  // namespace kern
