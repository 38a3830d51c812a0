#pragma once
// The course of a structure walk that the run remembers: the boxes of ISO media files, the frames
// of MP3 files. From a given position such a walk goes the same way whatever hit started it; only
// the limit on the length counts from the hit. So a hit whose walk starts on a step of the path
// walked before takes the rest from here, and a source whose hits all lead into one long run of
// boxes or frames is walked once, not once per hit.
#include <algorithm>
#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "kern/carve/venster.hpp"

namespace kern {

struct Looppad {
    enum class Afloop { Open, Klaar, Niets };  // walk on from `verder` / ended at `verder` / no file
    struct Stap {
        uint64_t plek = 0;       // absolute
        uint64_t volgnummer = 0; // steps walked before it
    };
    std::deque<Stap> stappen;               // steps remembered, increasing (at most HOOGSTE_STAPPEN)
    uint64_t aantal = 0;                    // steps walked in all
    std::optional<uint64_t> laatste_merk;   // the last step that carries the rule's mark
    Afloop afloop = Afloop::Open;
    uint64_t verder = 0;
    uint64_t laatste_treffer = 0;
    static constexpr size_t HOOGSTE_STAPPEN = 1 << 20;
};

// What one step of the walk found at a hit-relative position.
struct Loopstap {
    Looppad::Afloop afloop = Looppad::Afloop::Open;  // Open: a step; Klaar: the walk ends here; Niets: no file
    uint64_t lengte = 0;                             // of the step, when Open
    bool merk = false;
};

// The path under `naam` for the walk that starts at the absolute position `begin` for the hit at
// `basis`: the path walked before when `begin` is one of its steps, else a new one.
// Returns the number of steps walked before `begin` on that path.
inline uint64_t looppad_voor(Looppad*& uit, ZoekGeheugen& geheugen, std::string_view naam, uint64_t basis, uint64_t begin) {
    auto& slot = geheugen.per_regel[std::string(naam)];
    if (!slot.has_value()) slot = Looppad{};
    auto& pad = std::any_cast<Looppad&>(slot);
    if (basis < pad.laatste_treffer) pad = Looppad{};
    pad.laatste_treffer = basis;
    while (!pad.stappen.empty() && pad.stappen.front().plek < basis) pad.stappen.pop_front();  // behind the walk
    uit = &pad;
    auto it = std::lower_bound(pad.stappen.begin(), pad.stappen.end(), begin,
                               [](const Looppad::Stap& s, uint64_t p) { return s.plek < p; });
    if (it != pad.stappen.end() && it->plek == begin) return it->volgnummer;
    pad = Looppad{};
    pad.laatste_treffer = basis;
    pad.verder = begin;
    return 0;
}

// Walks the path on from where it stands until it ends or its position passes `tot` (absolute).
inline void loop_verder(Looppad& pad, Leesvenster& venster, uint64_t tot,
                        const std::function<Loopstap(uint64_t)>& stap) {
    while (pad.afloop == Looppad::Afloop::Open && pad.verder <= tot) {
        const Loopstap s = stap(pad.verder - venster.basis);
        if (s.afloop != Looppad::Afloop::Open) {
            pad.afloop = s.afloop;
            return;
        }
        auto volgende = som(pad.verder, s.lengte);
        if (!volgende) {  // past every limit, for every hit
            pad.afloop = Looppad::Afloop::Niets;
            return;
        }
        if (pad.stappen.size() < Looppad::HOOGSTE_STAPPEN) pad.stappen.push_back({pad.verder, pad.aantal});
        if (s.merk) pad.laatste_merk = pad.verder;
        ++pad.aantal;
        pad.verder = *volgende;
    }
}

}  // namespace kern

namespace kern {

// A remembered chain for walks that may meet it at any step, not only at their first: the marker
// chain of JPEG files, the blocks and sub-blocks of GIF files. A step is a position with the
// rule's state there (GIF reads a block type or a sub-block size); from a given step a walk goes
// the same way whatever hit started it, so a hit whose own walk lands on a step of the chain takes
// the rest from the chain. What counts from the hit (a limit on the position, a limit or a
// condition on the number of marked steps) is worked out from the counts at the step where the
// hit joined.
//
// The chain keeps at most HOOGSTE_STAPPEN steps: beyond that it keeps every second one, then every
// fourth, and so on, so a hit that joins walks on by itself to the next step kept. A hit never
// looks back, so the steps behind it are dropped.
struct Ketting {
    struct Stap {
        uint64_t plek = 0;        // absolute
        uint64_t volgnummer = 0;  // steps of the chain before it
        uint64_t merken = 0;      // marked steps of the chain before it
        uint8_t toestand = 0;
    };
    std::deque<Stap> stappen;  // increasing by plek (a chain steps forward every time)
    unsigned dunning = 0;      // only steps whose volgnummer is a multiple of 2^dunning are kept
    uint64_t aantal = 0;       // steps walked
    uint64_t merken = 0;       // marked steps walked, the last one (when it ended the walk) included
    Looppad::Afloop afloop = Looppad::Afloop::Open;
    uint64_t verder = 0;       // absolute: the next step, or past the end of the file once Klaar
    uint8_t toestand = 0;      // of the next step
    uint8_t uitgang = 0;       // the rule's word for how a finished walk ended
    uint64_t laatste_treffer = 0;
    static constexpr size_t HOOGSTE_STAPPEN = 1 << 19;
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
    Looppad::Afloop afloop = Looppad::Afloop::Open;  // Open: a step; Klaar: the file ends; Niets: no file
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

inline void onthoud_stap(Ketting& k, uint64_t plek, uint8_t toestand) {
    if (k.aantal % (uint64_t{1} << k.dunning) == 0) {
        if (k.stappen.size() >= Ketting::HOOGSTE_STAPPEN) {
            ++k.dunning;
            const uint64_t deel = uint64_t{1} << k.dunning;
            std::erase_if(k.stappen, [&](const Ketting::Stap& s) { return s.volgnummer % deel != 0; });
        }
        if (k.aantal % (uint64_t{1} << k.dunning) == 0) k.stappen.push_back({plek, k.aantal, k.merken, toestand});
    }
}

// One step of the chain from where it stands; false when the walk is over.
template <class StapFn>
bool stap_verder(Ketting& k, Leesvenster& venster, StapFn& stap) {
    const Kettingstap s = stap(k.verder - venster.basis, k.toestand);
    if (s.afloop != Looppad::Afloop::Open) {
        if (s.merk) ++k.merken;
        k.afloop = s.afloop;
        k.uitgang = s.uitgang;
        if (s.afloop == Looppad::Afloop::Klaar) {
            auto einde = som(k.verder, s.lengte);
            if (!einde) k.afloop = Looppad::Afloop::Niets;
            else k.verder = *einde;
        }
        return false;
    }
    auto volgende = som(k.verder, s.lengte);
    if (!volgende || s.lengte == 0) {  // past every limit, for every hit
        k.afloop = Looppad::Afloop::Niets;
        return false;
    }
    onthoud_stap(k, k.verder, k.toestand);
    if (s.merk) ++k.merken;
    ++k.aantal;
    k.verder = *volgende;
    k.toestand = s.toestand;
    return true;
}

}  // namespace ketting_detail

// Walks from the hit's first step (`begin`, absolute, in state `toestand`) until the file ends or
// the position passes `tot` (absolute) or the hit's marked steps reach `merkgrens`; with the run's
// memory along the chain remembered under `naam`, taking over what it already walked. `eigen` holds
// the walk when there is no memory. The walk is over for the hit when the chain is no longer Open
// and its marks, counted from the hit, are at most `merkgrens`; else the hit has no file.
template <class StapFn>
KettingLoop loop_ketting(Ketting& eigen, ZoekGeheugen* geheugen, std::string_view naam, Leesvenster& venster,
                         uint64_t begin, uint8_t toestand, uint64_t tot, uint64_t merkgrens, StapFn stap) {
    using ketting_detail::stap_verder;
    auto open_voor = [&](const Ketting& k, uint64_t merken) {
        return k.afloop == Looppad::Afloop::Open && k.verder <= tot && merken < merkgrens;
    };
    eigen = Ketting{};
    eigen.verder = begin;
    eigen.toestand = toestand;
    if (!geheugen) {
        while (open_voor(eigen, eigen.merken) && stap_verder(eigen, venster, stap)) {}
        return {&eigen, 0, 0};
    }
    auto& slot = geheugen->per_regel[std::string(naam)];
    if (!slot.has_value()) slot = Ketting{};
    auto& oud = std::any_cast<Ketting&>(slot);
    const uint64_t basis = venster.basis;
    if (basis < oud.laatste_treffer) oud = Ketting{};
    oud.laatste_treffer = basis;
    while (!oud.stappen.empty() && oud.stappen.front().plek < basis) oud.stappen.pop_front();  // behind the walk

    // The hit's own steps, until one of them is a step the chain kept.
    size_t i = 0;
    bool zoekend = !oud.stappen.empty();
    while (open_voor(eigen, eigen.merken)) {
        if (zoekend) {
            while (i < oud.stappen.size() && oud.stappen[i].plek < eigen.verder) ++i;
            if (i < oud.stappen.size() && oud.stappen[i].plek == eigen.verder && oud.stappen[i].toestand == eigen.toestand) {
                KettingLoop loop{&oud, eigen.merken, oud.stappen[i].merken};
                while (open_voor(oud, loop.merken()) && stap_verder(oud, venster, stap)) {}
                return loop;
            }
            zoekend = i < oud.stappen.size();
        }
        if (!stap_verder(eigen, venster, stap)) break;
    }
    // It met none: its own walk is the chain later hits meet.
    oud = std::move(eigen);
    oud.laatste_treffer = basis;
    eigen = Ketting{};
    return {&oud, 0, 0};
}

}  // namespace kern
