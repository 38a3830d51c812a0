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
