// PNG: walk the chunks from the signature to IEND.
#include <any>
#include <map>

#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_BROK = 536870912;
// The walk notes where it stands after crossing each boundary of this size (see PngGeheugen).
constexpr uint64_t MERKSTAP = 1048576;
constexpr size_t GROOTSTE_MERKEN = 65536;

bool png_handtekening(Bytes p) { return begint_met(p, "\x89PNG\r\n\x1A\n"); }

bool letter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The chunk walk has no limit of its own, and a chain of small chunks can run through much of the
// source. Where the walks of two hits meet, they go on alike to the same end (the next chunk follows
// from the bytes of this one alone), so the run remembers, per boundary of 1 MiB that a walk crossed,
// the first chunk position beyond it and how that walk ended. A later walk whose first chunk beyond
// a boundary is that same position takes the known outcome: many hits leading into one long chain
// walk it once.
struct PngGeheugen {
    struct Merk {
        uint64_t plek = 0;                // absolute position of the first chunk beyond the boundary
        std::optional<uint64_t> einde;    // absolute end of that walk, or nothing (no file)
    };
    std::map<uint64_t, Merk> per_grens;  // by boundary number
};

}  // namespace

std::optional<Treffer> png_lengte(Leesvenster& v) {
    PngGeheugen* geheugen = nullptr;
    if (v.geheugen) {
        auto& slot = v.geheugen->per_regel["png"];
        if (!slot.has_value()) slot = PngGeheugen{};
        geheugen = &std::any_cast<PngGeheugen&>(slot);
    }
    std::vector<std::pair<uint64_t, uint64_t>> merken;  // (boundary, absolute position) of this walk
    // The outcome of this walk (hit-relative end or nothing), written into the memory on the way out.
    auto klaar = [&](std::optional<uint64_t> einde) -> std::optional<Treffer> {
        if (geheugen) {
            if (geheugen->per_grens.size() + merken.size() > GROOTSTE_MERKEN) geheugen->per_grens.clear();
            for (auto [grens, plek] : merken)
                geheugen->per_grens[grens] = {plek, einde ? std::optional<uint64_t>(v.basis + *einde) : std::nullopt};
        }
        if (!einde) return std::nullopt;
        return Treffer{"png", *einde};
    };

    uint64_t p = 8;
    for (;;) {
        auto kop = lees_venster(v, p, 8);
        if (!kop) return klaar(std::nullopt);
        const uint64_t l = lees_u32_be(*kop, 0);
        if (l > GROOTSTE_BROK) return klaar(std::nullopt);
        for (size_t i = 4; i < 8; ++i)
            if (!letter((*kop)[i])) return klaar(std::nullopt);
        const bool einde = begint_met(kop->subspan(4), "IEND");
        auto verder = som(p, l + 12);
        if (!verder) return klaar(std::nullopt);
        const uint64_t oud = p;
        p = *verder;
        if (einde) return klaar(p);
        // p lies below the source's end here or the next read fails, so basis + p does not wrap
        // (basis + grens is the source length); beyond it the walk ends without a file anyway.
        if (geheugen && p < v.grens && (v.basis + p) / MERKSTAP != (v.basis + oud) / MERKSTAP) {
            const uint64_t grens = (v.basis + p) / MERKSTAP;
            auto it = geheugen->per_grens.find(grens);
            if (it != geheugen->per_grens.end() && it->second.plek == v.basis + p) {
                // a known end lies beyond that position, which lies beyond the hit
                auto bekend = it->second.einde;
                return klaar(bekend ? std::optional<uint64_t>(*bekend - v.basis) : std::nullopt);
            }
            if (merken.size() < GROOTSTE_MERKEN) merken.emplace_back(grens, v.basis + p);
        }
    }
}

const Herkenner png_herkenner{"PNG", "\x89", png_handtekening, png_lengte, "\x89P"};

}  // namespace kern
