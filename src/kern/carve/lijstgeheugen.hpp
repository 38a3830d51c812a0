#pragma once
// What a run of the deep scan remembers of the value lists that TIFF directories name (SubIFD
// offsets, strip or tile offsets and byte counts), by absolute position in the source.
//
// Hits 512 bytes apart whose directories name lists that overlap (a crafted or repeating image)
// would each read their own lists of up to 100,000 values again. The walk of one hit only needs two
// things of such lists: of a SubIFD list the first distinct offsets it could still take on (a hit
// takes on at most 65, so no more than the first 65 distinct ones in range count), and of a pair of
// strip lists the largest offset + count. Both are kept per aligned block of a list's values, in
// blocks of 32, 64, 128 ... values, so that a list at any position is made of O(log n) blocks that
// earlier hits may have worked out already. The source's bytes are kept in a few pieces, each read
// once for the lists of many hits.
//
// Every answer is the one that reading the whole list would give, and a list whose own read fails
// gives nothing. (On a source with unreadable units the one difference: the pieces are not the
// windows a hit would read by itself, so an unreadable unit near a list, outside it, may fail the
// list's read with the memory where it would not without, or the other way round.)
#include <cstdint>
#include <optional>
#include <span>
#include <tuple>
#include <unordered_map>
#include <vector>
#include <map>

#include "kern/carve/venster.hpp"

namespace kern {

// A list of values outside the 12-byte entry that names it: `aantal` values of `breedte` bytes
// (2 or 4) from the hit-relative `offset`.
struct Waardelijst {
    uint64_t offset = 0;
    uint64_t aantal = 0;
    uint64_t breedte = 4;
};

// Blocks by sequence, level and index, with a 64-bit value each; open addressing, so that a block
// costs no allocation of its own.
struct Bloktabel {
    struct Vak {
        uint64_t soort = 0;  // 0: empty; else (sequence << 8 | level) + 1
        uint64_t index = 0;
        uint64_t waarde = 0;
    };
    std::vector<Vak> vakken;  // a power of two, at most half full
    size_t bezet = 0;
};

struct Lijstgeheugen {
    // Source bytes read for lists, by absolute start; a list lies wholly inside one piece.
    struct Stuk {
        uint64_t begin = 0;
        std::vector<uint8_t> bytes;
        uint64_t laatst_gebruikt = 0;
    };
    struct Lijstsleutel {
        uint64_t plek = 0, aantal = 0, breedte_en_orde = 0;
        bool operator==(const Lijstsleutel&) const = default;
    };
    struct Paarsleutel {
        uint64_t plek_a = 0, plek_b = 0, aantal = 0, breedtes_en_orde = 0;
        bool operator==(const Paarsleutel&) const = default;
    };
    struct Hash {
        size_t operator()(const Lijstsleutel& s) const;
        size_t operator()(const Paarsleutel& s) const;
    };

    uint32_t laag = 0, hoog = 0;  // the values a SubIFD list can contribute
    size_t hoogste = 0;           // how many distinct ones count at most

    std::vector<Stuk> stukken;
    uint64_t klok = 0;
    // A sequence: the values of one width and byte order at the positions of one rest modulo the
    // width; for sums also where the second list lies against the first.
    std::map<std::tuple<uint64_t, bool, uint64_t>, uint32_t> reeksen;
    std::map<std::tuple<uint64_t, uint64_t, bool, uint64_t, uint64_t>, uint32_t> somreeksen;
    Bloktabel verschillend;         // per block: where its first distinct values lie in `waarden`
    Bloktabel sommen;               // per block: the largest a + b
    std::vector<uint32_t> waarden;  // the blocks' and lists' first distinct values, one run each
    std::unordered_map<uint64_t, uint64_t> runs;  // a run by a hash of its values
    // Whole lists answered before, by absolute position.
    std::unordered_map<Lijstsleutel, uint64_t, Hash> lijsten;  // as in `verschillend`
    std::unordered_map<Paarsleutel, uint64_t, Hash> paren;
    uint64_t ronde = 0;  // goes up each time the blocks and answers are dropped
};

// A memory for lists whose values count when they lie in [laag, hoog], `hoogste` distinct at most
// (at most 128).
Lijstgeheugen lijstgeheugen(uint32_t laag, uint32_t hoog, size_t hoogste);

// A list's first distinct values as the memory holds them, valid until its next call. Lists with
// the same values mostly share one `run`; one run always holds the same values while the memory's
// `ronde` stays.
struct EersteWaarden {
    std::span<const uint32_t> waarden;
    uint64_t run = 0;
};

// The first distinct values of the list in [laag, hoog], in the order they first occur, at most
// `hoogste` of them; nothing when the list lies past the source or cannot be read.
[[nodiscard]] std::optional<EersteWaarden> eerste_verschillende(Lijstgeheugen& g, Leesvenster& v, Waardelijst lijst,
                                                                bool klein_eind);

// The first `n` values of the list (at most its count); nothing when the whole list lies past the
// source or cannot be read.
[[nodiscard]] std::optional<std::vector<uint64_t>> eerste_waarden(Lijstgeheugen& g, Leesvenster& v, Waardelijst lijst,
                                                                  bool klein_eind, uint64_t n);

// The largest a[i] + b[i] over the values both lists have; nothing when one of them lies past the
// source or cannot be read.
[[nodiscard]] std::optional<uint64_t> grootste_som(Lijstgeheugen& g, Leesvenster& v, Waardelijst a, Waardelijst b,
                                                   bool klein_eind);

}  // namespace kern
