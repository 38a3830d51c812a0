#pragma once
// What every recogniser of the deep scan works with: the window reader on one hit (Leesvenster,
// lees_venster, zoek_vooruit), the result of a length rule (Treffer) and the recogniser itself
// (Herkenner).
//
// Adding a file family:
//   1. Write src/kern/carve/<familie>.cpp (the build picks it up). In it define the signature test,
//      the length rule and one `const Herkenner <familie>_herkenner{...}` in namespace kern (with
//      the pairs of first two bytes its signature accepts, see begin_paren).
//   2. Declare it in carve/herkenners.hpp and add it to the table in carve/herkenners.cpp.
//   3. Test the length rule on a Leesvenster over a GeheugenBestand (venster_op below) and give it a
//      fuzz target: tests/fuzz/fuzz_<familie>.cpp, bytes in, rule run, nothing else.
//   4. The extension it gives its results needs a row in the table of file types
//      (kern/bestandssoort.cpp): category, head test, preview road, MIME type. That one row is all
//      the engine, both programs and the page know of the type (the page's lists follow from it:
//      cmake --build build --target soortenlijst_bijwerken).
//
// Rules for a length rule:
//   - Offsets are counted from the hit. Every read goes through lees_venster / zoek_vooruit; never
//     read the Bron directly.
//   - lees_venster hands out a view into the window's buffer: it is valid only until the next call
//     on the same Leesvenster (lees_venster or zoek_vooruit). Take the values you need, or copy.
//   - Every position computed from the file's own fields goes through som()/product() from
//     kern/bytes.hpp; an overflow means "no file here" (return std::nullopt).
//   - zoek_vooruit remembers, per needle and for the whole run, where a search already found nothing,
//     so many hits that search for the same end marker cost one walk of the source, not one each.
#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kern/bron.hpp"
#include "kern/bytes.hpp"

namespace kern {

// What a length rule found at a hit: the type word ("jpg", "docx", "7z"; 2 to 4 lower-case ASCII
// letters or digits) and the file's length from the hit.
struct Treffer {
    std::string woord;
    uint64_t lengte = 0;
    bool operator==(const Treffer&) const = default;
};

// Where earlier forward searches of one run found nothing. Per needle one stretch [van, tot) of
// absolute source offsets at which the needle does not start; `tot` is either the next place where
// it does start (`gevonden`) or the end of the source. Positions are absolute so that the knowledge
// carries over from one hit to the next.
struct ZoekGeheugen {
    struct Leeg {
        uint64_t van = 0;
        uint64_t tot = 0;
        bool gevonden = false;
    };
    std::map<std::string, Leeg, std::less<>> per_naald;
    // What a length rule learns for the whole run beyond single searches, under the rule's own name
    // and in its own type (the ZIP rule: which hit each end record seen so far points back to).
    std::map<std::string, std::any, std::less<>> per_regel;
};

// The window reader of one hit.
struct Leesvenster {
    const Bron* bron = nullptr;
    uint64_t basis = 0;                  // the hit's offset in the source
    uint64_t grens = 0;                  // bytes from the hit to the end of the source
    std::optional<uint64_t> begin;       // hit-relative start of the buffered window
    std::vector<uint8_t> bytes;          // the buffered window
    ZoekGeheugen* geheugen = nullptr;    // the run's search memory; none: every search starts afresh
    // Bytes from the hit on that the walk has already read whole (no unreadable piece among them):
    // reads that lie inside them are served from there instead of from the source again.
    Bytes voorraad;
    // The longest file from the hit that the caller can still take (the walk: what the source holds
    // after the hit, and less inside a large file found before). A rule whose end only grows may
    // give nothing as soon as that end lies beyond it. None: every length is taken.
    std::optional<uint64_t> dekking;
};

// A fresh window reader on the hit at `basis` of `bron`.
Leesvenster venster_op(const Bron& bron, uint64_t basis, ZoekGeheugen* geheugen = nullptr);

// Exactly `lengte` bytes from `offset` after the hit, or nothing (beyond the source, overflow, read
// failure, short read). The view lives until the next call on this window.
[[nodiscard]] std::optional<Bytes> lees_venster(Leesvenster& venster, uint64_t offset, uint64_t lengte);

// The read lees_venster makes, but the view runs on over the bytes after them that are already in
// memory (to the end of the window, or of grens): for a rule that takes many small steps in a row.
[[nodiscard]] std::optional<Bytes> lees_venster_ruim(Leesvenster& venster, uint64_t offset, uint64_t lengte);

// The bytes from `offset` on that are in memory already (the walk's bytes, else the window), up to
// grens; empty when there are none there. Reads nothing.
[[nodiscard]] Bytes venster_in_geheugen(const Leesvenster& venster, uint64_t offset);

// The hit-relative offset of the first occurrence of `naald` at or after `vanaf`, or nothing when
// the source ends first or a read fails.
[[nodiscard]] std::optional<uint64_t> zoek_vooruit(Leesvenster& venster, uint64_t vanaf, Bytes naald);
[[nodiscard]] std::optional<uint64_t> zoek_vooruit(Leesvenster& venster, uint64_t vanaf, std::string_view naald);

// Single numbers at a hit-relative offset, through lees_venster; nothing when they cannot be read.
inline std::optional<uint8_t> venster_u8(Leesvenster& v, uint64_t o) {
    auto b = lees_venster(v, o, 1);
    return b ? std::optional<uint8_t>((*b)[0]) : std::nullopt;
}
inline std::optional<uint16_t> venster_u16(Leesvenster& v, uint64_t o, bool klein_eind) {
    auto b = lees_venster(v, o, 2);
    if (!b) return std::nullopt;
    return klein_eind ? lees_u16_le(*b, 0) : lees_u16_be(*b, 0);
}
inline std::optional<uint32_t> venster_u32(Leesvenster& v, uint64_t o, bool klein_eind) {
    auto b = lees_venster(v, o, 4);
    if (!b) return std::nullopt;
    return klein_eind ? lees_u32_le(*b, 0) : lees_u32_be(*b, 0);
}
inline std::optional<uint64_t> venster_u64(Leesvenster& v, uint64_t o, bool klein_eind) {
    auto b = lees_venster(v, o, 8);
    if (!b) return std::nullopt;
    return klein_eind ? lees_u64_le(*b, 0) : lees_u64_be(*b, 0);
}
inline constexpr bool KLEIN_EIND = true;   // little-endian
inline constexpr bool GROOT_EIND = false;  // big-endian

// One recogniser: a signature test on the first 32 to 64 bytes of a block and the length rule.
struct Herkenner {
    std::string_view naam;          // "JPEG", "PNG", ... for messages and tests
    std::string_view eerste_bytes;  // every byte value the signature can begin with; the walk only
                                    // asks this recogniser about blocks that begin with one of them
    bool (*handtekening)(Bytes probe) = nullptr;                   // probe: 32..64 bytes
    std::optional<Treffer> (*lengte)(Leesvenster& venster) = nullptr;
    // The pairs of first two bytes its signature can begin with, two bytes each ("II" "MM" for
    // TIFF). Empty: any second byte after one of eerste_bytes. The walk tests a block's first two
    // bytes against these before anything else, so list every pair the signature accepts.
    std::string_view begin_paren = {};
};

// Whether `data` begins with `tekst` (a short helper every signature test needs).
inline bool begint_met(Bytes data, std::string_view tekst) {
    if (data.size() < tekst.size()) return false;
    for (size_t i = 0; i < tekst.size(); ++i)
        if (data[i] != static_cast<uint8_t>(tekst[i])) return false;
    return true;
}

}  // namespace kern
