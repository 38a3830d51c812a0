#pragma once
// Structure walks that the run remembers: the marker chains of JPEG files, the blocks and
// sub-blocks of GIF files, the boxes of ISO media files, the frames of MP3 files. From a given
// step such a walk goes the same way whatever hit started it; only the limits count from the hit.
// So a hit whose own walk lands on a step walked before takes the rest from there, and a source
// whose hits all lead into long runs of steps walks each run once, not once per hit.
#include <algorithm>
#include <any>
#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kern/carve/venster.hpp"

namespace kern {

// How a walk stands: it walks on from its next step, it ended (the file ends there), or the hit has
// no file.
enum class Afloop { Open, Klaar, Niets };

// Remembered chains for walks that may meet one at any step, not only at their first: the marker
// chains of JPEG files, the blocks and sub-blocks of GIF files. A step is a position with the
// rule's state there (GIF reads a block type or a sub-block size); from a given step a walk goes
// the same way whatever hit started it, so a hit whose own walk lands on a step of a chain takes
// the rest from the chain. What counts from the hit (a limit on the position, a limit or a
// condition on the number of marked steps) is worked out from the counts at the step where the
// hit joined.
//
// A hit whose walk meets no chain becomes a chain itself, beside the others: hits that take turns
// among chains that never meet each join their own. All chains together keep at most
// HOOGSTE_STAPPEN steps. When they reach it, the steps behind the walk are dropped (a hit never
// looks back); if that is not enough, every chain keeps only every second step, then every
// fourth, and so on, so a hit that meets a chain walks on by itself to the next step kept; and if
// even that is not enough (many short chains), the run forgets them all. A chain with no step left
// is dropped.
struct Ketting {
    struct Stap {
        uint64_t plek = 0;        // absolute
        uint64_t volgnummer = 0;  // steps of the chain before it
        uint64_t merken = 0;      // marked steps of the chain before it
        uint8_t toestand = 0;
    };
    std::vector<Stap> stappen;  // a hit's own walk keeps its steps here until it joins a chain or becomes one
    unsigned dunning = 0;       // of those: only steps whose volgnummer is a multiple of 2^dunning
    uint64_t aantal = 0;        // steps walked
    uint64_t merken = 0;        // marked steps walked, the last one (when it ended the walk) included
    Afloop afloop = Afloop::Open;
    uint64_t verder = 0;        // absolute: the next step, or past the end of the file once Klaar
    uint8_t toestand = 0;       // of the next step
    uint8_t uitgang = 0;        // the rule's word for how a finished walk ended
    size_t bewaard = 0;         // steps of it that the run's Ketens keep
    static constexpr size_t HOOGSTE_STAPPEN = 1 << 17;
};

// The steps the chains of a run keep, by position and state: an open table probed in a line,
// never more than half full. Steps only go many at once (see `houd`), so the table is then built
// anew. A bit field beside it tells most positions where no step is kept without a look in the
// table, which is large and would mostly miss the cache.
class Kettingstappen {
public:
    struct Stap {
        uint64_t plek = GEEN;  // absolute; GEEN: an empty slot
        uint64_t keten = 0;    // which chain
        uint64_t volgnummer = 0;
        uint64_t merken = 0;
        uint8_t toestand = 0;
    };
    size_t size() const { return bezet_; }

    const Stap* vind(uint64_t plek, uint8_t toestand) const {
        const uint64_t m = meng(plek, toestand);
        if (zeef_.empty() || (zeef_[m >> (64 - ZEEF_BITS) >> 6] >> (m >> (64 - ZEEF_BITS) & 63) & 1) == 0) return nullptr;
        for (size_t i = m >> (64 - bits_);; i = (i + 1) & (vakken_.size() - 1)) {
            if (vakken_[i].plek == GEEN) return nullptr;
            if (vakken_[i].plek == plek && vakken_[i].toestand == toestand) return &vakken_[i];
        }
    }
    // False when a step is kept at that position and state already.
    bool voeg_toe(const Stap& s) {
        if (2 * (bezet_ + 1) > vakken_.size()) houd([](const Stap&) { return true; }, [](const Stap&) {}, 2);
        return plaats(s, true);
    }
    // Keeps only the steps for which `houden` holds, in a table `groei` times as large; `weg` hears
    // of each one that goes.
    template <class Houden, class Weg>
    void houd(Houden houden, Weg weg, size_t groei = 1) {
        std::vector<Stap> blijft;
        blijft.reserve(bezet_);
        for (const Stap& s : vakken_) {
            if (s.plek == GEEN) continue;
            if (houden(s)) blijft.push_back(s);
            else weg(s);
        }
        const size_t vakken = std::max<size_t>(1024, groei * vakken_.size());
        vakken_.assign(vakken, Stap{});
        bits_ = static_cast<unsigned>(std::countr_zero(vakken));
        bezet_ = 0;
        zeef_.assign((size_t{1} << ZEEF_BITS) / 64, 0);
        for (const Stap& s : blijft) plaats(s, false);
    }

private:
    static constexpr uint64_t GEEN = UINT64_MAX;  // no position of a source
    static constexpr unsigned ZEEF_BITS = 21;
    static uint64_t meng(uint64_t plek, uint8_t toestand) {
        return (plek ^ (uint64_t{toestand} << 56)) * 0x9E3779B97F4A7C15ULL;
    }
    bool plaats(const Stap& s, bool nagaan) {
        const uint64_t m = meng(s.plek, s.toestand);
        size_t i = m >> (64 - bits_);
        for (; vakken_[i].plek != GEEN; i = (i + 1) & (vakken_.size() - 1))
            if (nagaan && vakken_[i].plek == s.plek && vakken_[i].toestand == s.toestand) return false;
        vakken_[i] = s;
        ++bezet_;
        const uint64_t bit = m >> (64 - ZEEF_BITS);
        zeef_[bit >> 6] |= uint64_t{1} << (bit & 63);
        return true;
    }
    std::vector<Stap> vakken_;  // a power of two of them, or none
    unsigned bits_ = 0;
    size_t bezet_ = 0;
    std::vector<uint64_t> zeef_;  // a bit per spread of the steps kept
};

// The chains of one rule that a run remembers, and the steps they keep.
struct Ketens {
    Kettingstappen stappen;                        // at most HOOGSTE_STAPPEN
    std::unordered_map<uint64_t, Ketting> ketens;  // by number; a chain keeps its place
    uint64_t volgende = 0;                         // number of the next chain
    std::optional<uint64_t> vorige;                // the chain the last hit went along
    unsigned dunning = 0;  // only steps whose volgnummer is a multiple of 2^dunning are kept
    uint64_t verste = 0;   // no step kept lies beyond it
    uint64_t laatste_treffer = 0;
    uint64_t gelopen = 0;  // steps walked in all, by the hits' own walks and the chains
    static constexpr size_t HOOGSTE_STAPPEN = 1 << 17;
};

// A rule whose walk takes many small steps in a row (JPEG's fill bytes and restart markers, GIF's
// sub-blocks) may take them as one step, as long as that step ends at the first position at or
// past the next multiple of RUSTPUNT after its start (absolute). Two walks that met before such a
// multiple then both have a step at the first position past it, so a hit that meets a run of
// small steps somewhere inside joins the chain by the next multiple, and the chain keeps a step
// per RUSTPUNT bytes of a run, not one per byte.
inline constexpr uint64_t RUSTPUNT = 512;

// The hit-relative position a run of small steps from hit-relative `p` stops at or past.
inline uint64_t volgend_rustpunt(const Leesvenster& v, uint64_t p) {
    const uint64_t plek = v.basis + p;  // a position that could be read: below the source's end
    return plek - plek % RUSTPUNT + RUSTPUNT - v.basis;
}

// What one step of such a walk found at a hit-relative position.
struct Kettingstap {
    Afloop afloop = Afloop::Open;  // Open: a step; Klaar: the file ends; Niets: no file
    uint64_t lengte = 0;     // Open: to the next step (above 0); Klaar: from the step to the end of the file
    uint8_t toestand = 0;    // Open: the state of the next step
    bool merk = false;       // the step is marked (it counts); also for a step that ends the walk
    uint8_t uitgang = 0;     // Klaar: how it ended, in the rule's words
};

// The chain a hit went along, with what counts from the hit.
struct KettingLoop {
    const Ketting* pad = nullptr;
    uint64_t eigen_merken = 0;     // marked steps the hit walked before it joined the chain
    uint64_t merken_bij_aansluiten = 0;  // the chain's marks before the step where it joined
    // Marked steps from the hit's first step to where the chain stands.
    uint64_t merken() const { return eigen_merken + (pad->merken - merken_bij_aansluiten); }
};

namespace ketting_detail {

// Keeps a step of a hit's own walk.
inline void onthoud_eigen(Ketting& k, uint64_t plek, uint8_t toestand) {
    if (k.aantal % (uint64_t{1} << k.dunning) == 0) {
        if (k.stappen.size() >= Ketting::HOOGSTE_STAPPEN) {
            ++k.dunning;
            const uint64_t deel = uint64_t{1} << k.dunning;
            std::erase_if(k.stappen, [&](const Ketting::Stap& s) { return s.volgnummer % deel != 0; });
        }
        if (k.aantal % (uint64_t{1} << k.dunning) == 0) k.stappen.push_back({plek, k.aantal, k.merken, toestand});
    }
}

// Drops the kept steps for which `weg` holds, and the chains left without any but `in_gebruik`.
template <class Weg>
void vergeet(Ketens& r, std::optional<uint64_t> in_gebruik, Weg weg) {
    r.stappen.houd([&](const Kettingstappen::Stap& s) { return !weg(s); },
                   [&](const Kettingstappen::Stap& s) {
                       auto k = r.ketens.find(s.keten);
                       if (--k->second.bewaard == 0 && s.keten != in_gebruik) r.ketens.erase(k);
                   });
}

// Keeps a step of chain `nummer` of the run (the walk stands at or after `basis`).
inline void onthoud_in(Ketens& r, uint64_t basis, uint64_t nummer, Ketting& k, const Ketting::Stap& stap) {
    auto gedund = [&](uint64_t volgnummer) { return volgnummer % (uint64_t{1} << r.dunning) != 0; };
    if (gedund(stap.volgnummer)) return;
    if (r.stappen.size() >= Ketens::HOOGSTE_STAPPEN) {
        // Each of these leaves at most half the room taken, so they happen once per many steps kept.
        vergeet(r, nummer, [&](const Kettingstappen::Stap& s) { return s.plek < basis; });
        if (r.stappen.size() >= Ketens::HOOGSTE_STAPPEN / 2) {
            ++r.dunning;
            vergeet(r, nummer, [&](const Kettingstappen::Stap& s) { return gedund(s.volgnummer); });
        }
        if (r.stappen.size() >= Ketens::HOOGSTE_STAPPEN / 2) vergeet(r, nummer, [](const Kettingstappen::Stap&) { return true; });
        if (gedund(stap.volgnummer)) return;
    }
    if (r.stappen.voeg_toe({stap.plek, nummer, stap.volgnummer, stap.merken, stap.toestand})) {
        ++k.bewaard;
        r.verste = std::max(r.verste, stap.plek);
    }
}

// One step of a walk from where it stands, handing the step to `onthoud`; false when the walk is over.
template <class StapFn, class Onthoud>
bool stap_verder(Ketting& k, Leesvenster& venster, StapFn& stap, Onthoud&& onthoud) {
    const Kettingstap s = stap(k.verder - venster.basis, k.toestand);
    if (s.afloop != Afloop::Open) {
        if (s.merk) ++k.merken;
        k.afloop = s.afloop;
        k.uitgang = s.uitgang;
        if (s.afloop == Afloop::Klaar) {
            auto einde = som(k.verder, s.lengte);
            if (!einde) k.afloop = Afloop::Niets;
            else k.verder = *einde;
        }
        return false;
    }
    auto volgende = som(k.verder, s.lengte);
    if (!volgende || s.lengte == 0) {  // past every limit, for every hit
        k.afloop = Afloop::Niets;
        return false;
    }
    onthoud(Ketting::Stap{k.verder, k.aantal, k.merken, k.toestand});
    if (s.merk) ++k.merken;
    ++k.aantal;
    k.verder = *volgende;
    k.toestand = s.toestand;
    return true;
}

}  // namespace ketting_detail

// Walks from the hit's first step (`begin`, absolute, in state `toestand`) until the file ends or
// the position passes `tot` (absolute) or the hit's marked steps reach `merkgrens`; with the run's
// memory along the chains remembered under `naam`, taking over what they already walked. `eigen`
// holds the walk when there is no memory. The walk is over for the hit when the chain is no longer
// Open and its marks, counted from the hit, are at most `merkgrens`; else the hit has no file.
template <class StapFn>
KettingLoop loop_ketting(Ketting& eigen, ZoekGeheugen* geheugen, std::string_view naam, Leesvenster& venster,
                         uint64_t begin, uint8_t toestand, uint64_t tot, uint64_t merkgrens, StapFn stap) {
    using ketting_detail::stap_verder;
    auto open_voor = [&](const Ketting& k, uint64_t merken) {
        return k.afloop == Afloop::Open && k.verder <= tot && merken < merkgrens;
    };
    eigen = Ketting{};
    eigen.verder = begin;
    eigen.toestand = toestand;
    if (!geheugen) {
        while (open_voor(eigen, eigen.merken) && stap_verder(eigen, venster, stap, [](const Ketting::Stap&) {})) {}
        return {&eigen, 0, 0};
    }
    auto& slot = geheugen->per_regel[std::string(naam)];
    if (!slot.has_value()) slot = Ketens{};
    auto& run = std::any_cast<Ketens&>(slot);
    const uint64_t basis = venster.basis;
    if (basis < run.laatste_treffer) run = Ketens{};
    run.laatste_treffer = basis;
    if (run.vorige) {  // the last hit's chain, if it kept no step
        if (auto k = run.ketens.find(*run.vorige); k != run.ketens.end() && k->second.bewaard == 0) run.ketens.erase(k);
        run.vorige.reset();
    }

    // The hit's own steps, until one of them is a step a chain kept (steps behind the hit, not yet
    // dropped, it never meets).
    bool zoekend = run.stappen.size() > 0;
    auto eigen_stap = [&](const Ketting::Stap& s) {
        ++run.gelopen;
        ketting_detail::onthoud_eigen(eigen, s.plek, s.toestand);
    };
    while (open_voor(eigen, eigen.merken)) {
        if (zoekend && eigen.verder > run.verste) zoekend = false;
        if (zoekend) {
            if (const Kettingstappen::Stap* gekend = run.stappen.vind(eigen.verder, eigen.toestand)) {
                const uint64_t nummer = gekend->keten;
                Ketting& keten = run.ketens.at(nummer);
                KettingLoop loop{&keten, eigen.merken, gekend->merken};
                run.vorige = nummer;
                auto keten_stap = [&](const Ketting::Stap& s) {
                    ++run.gelopen;
                    ketting_detail::onthoud_in(run, basis, nummer, keten, s);
                };
                while (open_voor(keten, loop.merken()) && stap_verder(keten, venster, stap, keten_stap)) {}
                return loop;
            }
        }
        if (!stap_verder(eigen, venster, stap, eigen_stap)) break;
    }
    // It met none: its own walk is a chain later hits may meet.
    const uint64_t nummer = run.volgende++;
    Ketting& nieuw = run.ketens[nummer] = std::move(eigen);
    eigen = Ketting{};
    const std::vector<Ketting::Stap> stappen = std::move(nieuw.stappen);
    nieuw.stappen = {};
    for (const Ketting::Stap& s : stappen) ketting_detail::onthoud_in(run, basis, nummer, nieuw, s);
    run.vorige = nummer;
    return {&nieuw, 0, 0};
}

}  // namespace kern
