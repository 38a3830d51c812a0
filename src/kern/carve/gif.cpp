// GIF: walk the blocks (extensions and images with their sub-blocks) to the trailer.
#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_POSITIE = 209715200;
constexpr uint32_t GROOTSTE_BLOKKEN = 1000000;

bool gif_handtekening(Bytes p) { return begint_met(p, "GIF87a") || begint_met(p, "GIF89a"); }

uint64_t kleurtabel(uint8_t vlaggen) { return (vlaggen & 0x80) ? 3ULL << ((vlaggen & 7) + 1) : 0; }

// Skips a chain of sub-blocks ending in one of size 0. A chain that runs past the walk's limit can
// only end in "no file" once the block is done, so it is given up as soon as it gets there: a
// crafted chain of small sub-blocks must not read all of the source.
bool sla_subblokken_over(Leesvenster& v, uint64_t& p) {
    for (;;) {
        auto s = venster_u8(v, p);
        if (!s) return false;
        p += *s + 1;
        if (*s == 0) return true;
        if (p > GROOTSTE_POSITIE) return false;
    }
}

}  // namespace

std::optional<Treffer> gif_lengte(Leesvenster& v) {
    auto kop = lees_venster(v, 0, 13);
    if (!kop) return std::nullopt;
    uint64_t p = 13 + kleurtabel((*kop)[10]);
    for (uint32_t blokken = 0; blokken < GROOTSTE_BLOKKEN; ++blokken) {
        auto soort = venster_u8(v, p);
        if (!soort) return std::nullopt;
        if (*soort == 0x21) {
            p += 2;
            if (!sla_subblokken_over(v, p)) return std::nullopt;
        } else if (*soort == 0x2C) {
            auto beschrijving = lees_venster(v, p, 10);
            if (!beschrijving) return std::nullopt;
            p += 10 + kleurtabel((*beschrijving)[9]) + 1;
            if (!sla_subblokken_over(v, p)) return std::nullopt;
        } else if (*soort == 0x3B) {
            return Treffer{"gif", p + 1};
        } else {
            return std::nullopt;
        }
        if (p > GROOTSTE_POSITIE) return std::nullopt;
    }
    return std::nullopt;
}

const Herkenner gif_herkenner{"GIF", "G", gif_handtekening, gif_lengte, "GI"};

}  // namespace kern
