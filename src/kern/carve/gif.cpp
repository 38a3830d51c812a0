// GIF: walk the blocks (extensions and images with their sub-blocks) to the trailer.
#include <algorithm>

#include "kern/carve/herkenners.hpp"
#include "kern/carve/looppad.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_POSITIE = 209715200;
constexpr uint32_t GROOTSTE_BLOKKEN = 1000000;

bool gif_handtekening(Bytes p) { return begint_met(p, "GIF87a") || begint_met(p, "GIF89a"); }

uint64_t kleurtabel(uint8_t vlaggen) { return (vlaggen & 0x80) ? 3ULL << ((vlaggen & 7) + 1) : 0; }

// The two things the walk reads at a position: a block's type, or the size of a sub-block.
constexpr uint8_t BLOKSOORT = 0;
constexpr uint8_t SUBBLOK = 1;

// From hit-relative p, where a sub-block's size stands, the sub-blocks that follow taken as one
// step (see RUSTPUNT): past the chain's end (size 0), or to the first sub-block past `grens` or at or
// past the rustpunt. Each size is read as a step of its own would read it.
Kettingstap subblokken(Leesvenster& v, uint64_t p, uint64_t grens) {
    auto zicht = lees_venster_ruim(v, p, 1);
    if (!zicht) return {Afloop::Niets};
    const uint64_t stop = std::min(volgend_rustpunt(v, p), grens + 1);
    uint64_t begin = p;  // where zicht starts
    uint64_t y = p;      // a sub-block of the run, its size in zicht
    for (;;) {
        const uint8_t grootte = (*zicht)[y - begin];
        if (grootte == 0) return {Afloop::Open, y + 1 - p, BLOKSOORT};
        y += grootte + 1ULL;
        if (y >= stop) return {Afloop::Open, y - p, SUBBLOK};
        if (y - begin >= zicht->size()) {
            zicht = lees_venster_ruim(v, y, 1);
            if (!zicht) return {Afloop::Niets};
            begin = y;
        }
    }
}

}  // namespace

std::optional<Treffer> gif_lengte(Leesvenster& v) {
    auto kop = lees_venster(v, 0, 13);
    if (!kop) return std::nullopt;
    // One step at hit-relative p: a block's start (marked: the blocks are counted) or one sub-block
    // of an extension or image, whose chain ends in one of size 0.
    auto stap = [&](uint64_t p, uint8_t toestand) -> Kettingstap {
        if (toestand == SUBBLOK) return subblokken(v, p, GROOTSTE_POSITIE);
        auto b = venster_u8(v, p);
        if (!b) return {Afloop::Niets};
        if (*b == 0x21) return {Afloop::Open, 2, SUBBLOK, true};  // introducer and label
        if (*b == 0x2C) {
            auto beschrijving = lees_venster(v, p, 10);
            if (!beschrijving) return {Afloop::Niets};
            // the descriptor, its colour table and the code-size byte
            return {Afloop::Open, 10 + kleurtabel((*beschrijving)[9]) + 1, SUBBLOK, true};
        }
        if (*b == 0x3B) return {Afloop::Klaar, 1, 0, true};  // the trailer
        return {Afloop::Niets};
    };
    // Past the limit no block can end the file: a sub-block chain that gets there is given up at
    // once, so a crafted chain of small sub-blocks does not read all of the source. basis + limit
    // does not overflow (basis < 2^63).
    Ketting eigen;
    const uint64_t begin = v.basis + 13 + kleurtabel((*kop)[10]);
    const KettingLoop loop =
        loop_ketting(eigen, v.geheugen, "gif", v, begin, BLOKSOORT, v.basis + GROOTSTE_POSITIE, GROOTSTE_BLOKKEN, stap);
    if (loop.pad->afloop != Afloop::Klaar || loop.merken() > GROOTSTE_BLOKKEN) return std::nullopt;
    return Treffer{"gif", loop.pad->verder - v.basis};
}

const Herkenner gif_herkenner{"GIF", "G", gif_handtekening, gif_lengte, "GI"};

}  // namespace kern
