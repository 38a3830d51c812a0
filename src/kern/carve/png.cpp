// PNG: walk the chunks from the signature to IEND.
#include "kern/carve/herkenners.hpp"
#include "kern/carve/looppad.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_BROK = 536870912;

bool png_handtekening(Bytes p) { return begint_met(p, "\x89PNG\r\n\x1A\n"); }

bool letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

std::optional<Treffer> png_lengte(Leesvenster& v) {
    // One chunk at hit-relative p. The walk has no limit of its own, and a chain of small chunks
    // can run through much of the source: the run remembers it (see loop_ketting), so many hits
    // leading into one long chain walk it once.
    auto stap = [&](uint64_t p, uint8_t) -> Kettingstap {
        auto kop = lees_venster(v, p, 8);
        if (!kop) return {Afloop::Niets};
        const uint64_t l = lees_u32_be(*kop, 0);
        if (l > GROOTSTE_BROK) return {Afloop::Niets};
        for (size_t i = 4; i < 8; ++i)
            if (!letter((*kop)[i])) return {Afloop::Niets};
        if (begint_met(kop->subspan(4), "IEND")) return {Afloop::Klaar, l + 12};
        return {Afloop::Open, l + 12};
    };
    Ketting eigen;  // basis + 8 does not overflow (basis < 2^63)
    const KettingLoop loop = loop_ketting(eigen, v.geheugen, "png", v, v.basis + 8, 0, UINT64_MAX, UINT64_MAX, stap);
    if (loop.pad->afloop != Afloop::Klaar) return std::nullopt;
    return Treffer{"png", loop.pad->verder - v.basis};
}

const Herkenner png_herkenner{"PNG", "\x89", png_handtekening, png_lengte, "\x89P"};

}  // namespace kern
