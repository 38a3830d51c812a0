#pragma once
// What a run of the deep scan remembers of the value lists that TIFF directories name (SubIFD
// offsets, strip or tile offsets and byte counts), by absolute position in the source.
//
// Hits 512 bytes apart whose directories name lists that overlap (a crafted or repeating image)
// would each read their own lists of up to 100,000 values again. The walk of one hit only needs two
// things of such lists: of a SubIFD list the first distinct offsets it could still take on (a hit
// takes on at most 65, so never more than the first 65 distinct ones in range count), and of a pair
// of strip lists the largest offset + count. Both are kept per aligned block of a list's values, in
// blocks of 32, 64, 128 ... values, so that a list at any position is made of O(log n) blocks that
// earlier hits worked out already. The source's bytes are kept in a few large pieces read once.
//
// Every answer is the one that reading the whole list would give; a list whose bytes cannot all be
// read gives nothing, as its read would.
#include <cstdint>
#include <optional>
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

struct Lijstgeheugen {
    // Source bytes read for lists, by absolute start; a list lies wholly inside one piece.
    struct Stuk {
        uint64_t begin = 0;
        std::vector<uint8_t> bytes;
        uint64_t laatst_gebruikt = 0;
    };
    // A block of the values of one sequence (a width, a byte order and the position modulo the
    // width; for sums also where the second list lies): values [index << (5 + niveau), ...).
    struct Blok {
        uint32_t reeks = 0;
        uint32_t niveau = 0;
        uint64_t index = 0;
        bool operator==(const Blok&) const = default;
    };
    struct BlokHash {
        size_t operator()(const Blok& b) const {
            return std::hash<uint64_t>{}(b.index * 0x9E3779B97F4A7C15ULL ^ (uint64_t{b.reeks} << 8 | b.niveau));
        }
    };

    uint32_t laag = 0, hoog = 0;  // the values a SubIFD list can contribute
    size_t hoogste = 0;           // how many distinct ones count at most

    std::vector<Stuk> stukken;
    uint64_t klok = 0;
    std::map<std::tuple<uint64_t, bool, uint64_t>, uint32_t> reeksen;                          // breedte, klein, rest
    std::map<std::tuple<uint64_t, uint64_t, bool, uint64_t, uint64_t>, uint32_t> somreeksen;  // + where b lies
    std::unordered_map<Blok, std::vector<uint32_t>, BlokHash> verschillend;  // first distinct values per block
    std::unordered_map<Blok, uint64_t, BlokHash> sommen;                     // largest a + b per block
    // Whole lists answered before, by absolute position.
    std::map<std::tuple<uint64_t, uint64_t, uint64_t, bool>, std::vector<uint32_t>> lijsten;
    std::map<std::tuple<uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, bool>, uint64_t> paren;
    uint64_t omvang = 0;  // about the bytes the blocks and answers take
};

// A memory for lists whose values count when they lie in [laag, hoog], `hoogste` distinct at most.
Lijstgeheugen lijstgeheugen(uint32_t laag, uint32_t hoog, size_t hoogste);

// The first distinct values of the list in [laag, hoog], in the order they first occur, at most
// `hoogste` of them; nothing when the list lies past the source or cannot be read.
[[nodiscard]] std::optional<std::vector<uint32_t>> eerste_verschillende(Lijstgeheugen& g, Leesvenster& v,
                                                                        Waardelijst lijst, bool klein_eind);

// The first `n` values of the list (n at most its count); nothing when the whole list lies past the
// source or cannot be read.
[[nodiscard]] std::optional<std::vector<uint64_t>> eerste_waarden(Lijstgeheugen& g, Leesvenster& v, Waardelijst lijst,
                                                                  bool klein_eind, uint64_t n);

// The largest a[i] + b[i] over the values both lists have (0 when one is empty); nothing when one
// of them lies past the source or cannot be read.
[[nodiscard]] std::optional<uint64_t> grootste_som(Lijstgeheugen& g, Leesvenster& v, Waardelijst a, Waardelijst b,
                                                   bool klein_eind);

}  // namespace kern
