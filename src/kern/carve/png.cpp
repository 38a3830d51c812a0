// PNG: walk the chunks from the signature to IEND.
#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_BROK = 536870912;

bool png_handtekening(Bytes p) { return begint_met(p, "\x89PNG\r\n\x1A\n"); }

bool letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<Treffer> png_lengte(Leesvenster& v) {
    uint64_t p = 8;
    for (;;) {
        auto kop = lees_venster(v, p, 8);
        if (!kop) return std::nullopt;
        const uint64_t l = lees_u32_be(*kop, 0);
        if (l > GROOTSTE_BROK) return std::nullopt;
        for (size_t i = 4; i < 8; ++i)
            if (!letter((*kop)[i])) return std::nullopt;
        const bool einde = begint_met(kop->subspan(4), "IEND");
        auto verder = som(p, l + 12);
        if (!verder) return std::nullopt;
        p = *verder;
        if (einde) return Treffer{"png", p};
    }
}

const Herkenner png_herkenner{"PNG", "\x89", png_handtekening, png_lengte, "\x89P"};

}  // namespace kern
