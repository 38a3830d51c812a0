// PDF: the file ends after the line of its last "%%EOF"; a PDF saved by Illustrator is an "ai".
#include <algorithm>
#include <any>
#include <deque>
#include <string_view>

#include "kern/carve/documenten.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/tekstzoeken.hpp"

namespace kern {
namespace {

constexpr uint64_t PDF_MAXIMUM = 2147483648ULL;  // a "%%EOF" followed by more document, at most here
constexpr uint64_t KOP_ZOEKEN = 65536;            // the bytes searched for the Illustrator mark
constexpr uint64_t VERVOLG = 1024;                // what is looked at after a "%%EOF"

bool is_regeleinde(uint8_t b) { return b == 0x0D || b == 0x0A; }

// Searches `naald` only among the first `tot` bytes after the hit: the reader is narrowed for the
// one search, so the search stops there. What the run's search memory learns stays true, since no
// occurrence was found before the narrowed end. (An occurrence that starts below `tot` but runs past
// it cannot be among the ones asked for here.)
std::optional<uint64_t> zoek_voor(Leesvenster& venster, uint64_t vanaf, std::string_view naald, uint64_t tot) {
    const uint64_t grens = venster.grens;
    venster.grens = std::min(grens, tot);
    auto gevonden = zoek_vooruit(venster, vanaf, naald);
    venster.grens = grens;
    if (gevonden && *gevonden >= tot) return std::nullopt;  // found in the window beyond the narrowed end
    return gevonden;
}

// The first "%%EOF" at or after `vanaf` that starts a line. The marker is a line of its own in PDF
// and in PostScript's document structure; PostScript programs also carry it inside strings (the
// code "(%%EOF) /SubFileDecode filter" that Ghostscript writes into every file), and ending the file
// there would cut it short. The search looks for the marker after LF and, only before that place,
// after CR: both searches keep the run's memory, so no byte of the source is searched again for a
// later hit, however many such strings there are.
std::optional<uint64_t> volgende_eof_regel(Leesvenster& venster, uint64_t vanaf) {
    static constexpr std::string_view NA_LF{"\n%%EOF"};
    static constexpr std::string_view NA_CR{"\r%%EOF"};
    const uint64_t zoek_van = vanaf - 1;  // the line end stands just before the marker; vanaf >= 5
    auto lf = zoek_vooruit(venster, zoek_van, NA_LF);
    // The two cannot overlap (neither line-end byte is part of the marker), so a CR marker before
    // the LF one lies wholly before it.
    auto cr = zoek_voor(venster, zoek_van, NA_CR, lf ? *lf : venster.grens);
    if (!lf && !cr) return std::nullopt;
    return (cr ? *cr : *lf) + 1;
}

// Where a file would end after the "%%EOF" at x: the marker and at most two line-end bytes, in any
// combination.
std::optional<uint64_t> na_de_regel(Leesvenster& venster, uint64_t x) {
    auto einde = som(x, 5);
    if (!einde) return std::nullopt;
    uint64_t b = *einde;
    for (int i = 0; i < 2; ++i) {
        auto teken = lees_venster(venster, b, 1);
        if (!teken || !is_regeleinde((*teken)[0])) break;
        ++b;
    }
    return b;
}

// Where the next "%%EOF" that may end the file starts, at or after `vanaf`. PostScript: only one
// that starts a line. PDF: also one inside a line ("startxref 9 %%EOF"), as long as no line-start
// marker lies within the file's reach after it: the 1024 bytes after it, where the rule looks for
// more of the document. A line-start marker beyond them is no longer this file's unless the
// document goes on in between, and then the chain of updates reaches it.
std::optional<uint64_t> volgende_eof(Leesvenster& venster, uint64_t vanaf, EofSoort soort) {
    auto regel = volgende_eof_regel(venster, vanaf);
    if (soort == EofSoort::AlleenRegelbegin) return regel;
    auto midden = zoek_voor(venster, vanaf, "%%EOF", regel ? *regel : venster.grens);
    if (!midden) return regel;
    if (regel) {
        auto einde = na_de_regel(venster, *midden);
        if (einde && *regel < *einde + VERVOLG) return regel;
    }
    return midden;
}

// One "%%EOF": where the marker starts, where the file would end after it (line ends included),
// and whether more of the document follows (an incremental update).
struct EofStap {
    uint64_t x = 0;
    uint64_t b = 0;
    bool vervolg = false;
};

// Whether the bytes after a "%%EOF" go on with the same document: an object or a cross-reference
// section follows. An update never begins with a file header, so a "%PDF-" or "%!PS" before the
// first of those is the next file, written right after this one (as one file follows another on
// a disk), and this "%%EOF" ends the file.
bool document_gaat_door(Bytes na) {
    auto eerste = [&](std::string_view woord) {
        auto it = std::search(na.begin(), na.end(), woord.begin(), woord.end(),
                              [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
        return static_cast<size_t>(it - na.begin());  // na.size(): none
    };
    const size_t deel = std::min(eerste(" obj"), eerste("xref"));
    if (deel == na.size()) return false;
    return std::min(eerste("%PDF-"), eerste("%!PS")) > deel;
}

// The first "%%EOF" at or after `vanaf` that may end the file, or nothing when the source has none.
std::optional<EofStap> volgende_stap(Leesvenster& venster, uint64_t vanaf, EofSoort soort) {
    auto x = volgende_eof(venster, vanaf, soort);
    if (!x) return std::nullopt;
    auto b = na_de_regel(venster, *x);
    if (!b) return std::nullopt;
    auto vervolg = lees_venster(venster, *b, VERVOLG);
    // Too close to the end of the source to say more: the file ends here. Otherwise an update
    // follows, to a later "%%EOF", when the document goes on after the marker.
    const bool meer = vervolg && document_gaat_door(*vervolg);
    return EofStap{*x, *b, meer};
}

// The chain of "%%EOF" lines last walked, in absolute positions. Where a file's chain ends does not
// depend on the hit, only whether its updates stay within the maximum does; so hits that reach a
// line of this chain take the rest of it from here instead of walking the updates again.
struct EofKeten {
    enum class Slot { Open, Einde, Niets };  // the last step: walk on / is the end / nothing follows
    std::deque<EofStap> stappen;
    Slot slot = Slot::Open;
    uint64_t laatste_treffer = 0;
    uint64_t zoek_van = 0;  // no "%%EOF" line starts in [zoek_van, last step) but the steps
};
constexpr size_t HOOGSTE_STAPPEN = 1 << 20;

std::optional<uint64_t> zoek_eof_zonder_geheugen(Leesvenster& venster, uint64_t vanaf, uint64_t maximum,
                                                 EofSoort soort) {
    for (;;) {
        auto stap = volgende_stap(venster, vanaf, soort);
        if (!stap) return std::nullopt;
        if (!stap->vervolg) return stap->b;
        if (stap->b > maximum) return std::nullopt;
        vanaf = stap->b;
    }
}

}  // namespace

std::optional<uint64_t> zoek_eof_einde(Leesvenster& venster, uint64_t maximum, EofSoort soort) {
    if (!venster.geheugen) return zoek_eof_zonder_geheugen(venster, 5, maximum, soort);
    // The two kinds of search find different markers, so each keeps a chain of its own.
    auto& slot = venster.geheugen->per_regel[soort == EofSoort::AlleenRegelbegin ? "eof" : "eof-pdf"];
    if (!slot.has_value()) slot = EofKeten{};
    auto& keten = std::any_cast<EofKeten&>(slot);
    const uint64_t h = venster.basis;  // basis + any hit-relative offset stays within the source
    const uint64_t vanaf = h + 5;
    if (h < keten.laatste_treffer) keten = EofKeten{};
    keten.laatste_treffer = h;
    // Lines before this hit's search are no answer for it or any later hit.
    while (!keten.stappen.empty() && keten.stappen.front().x < vanaf) keten.stappen.pop_front();

    // The chain knows every "%%EOF" line from zoek_van to its last step: when this hit's search
    // starts inside that stretch, its first line is the chain's first step.
    if (keten.stappen.empty() || vanaf < keten.zoek_van) {
        auto eerste = volgende_stap(venster, 5, soort);
        if (!eerste) return std::nullopt;
        keten = EofKeten{{{h + eerste->x, h + eerste->b, eerste->vervolg}},
                         eerste->vervolg ? EofKeten::Slot::Open : EofKeten::Slot::Einde, h, vanaf};
    }
    for (;;) {
        const EofStap laatste = keten.stappen.back();
        if (keten.slot == EofKeten::Slot::Niets) return std::nullopt;
        if (keten.slot == EofKeten::Slot::Einde) {
            // Every step but the last is followed by an update; the last of those is the furthest,
            // and it must lie within the maximum.
            if (keten.stappen.size() > 1 && keten.stappen[keten.stappen.size() - 2].b - h > maximum) return std::nullopt;
            return laatste.b - h;
        }
        if (laatste.b - h > maximum) return std::nullopt;  // the chain may go on for a later hit
        if (keten.stappen.size() >= HOOGSTE_STAPPEN) return zoek_eof_zonder_geheugen(venster, laatste.b - h, maximum, soort);
        auto stap = volgende_stap(venster, laatste.b - h, soort);
        if (!stap) {
            keten.slot = EofKeten::Slot::Niets;
            continue;
        }
        keten.stappen.push_back({h + stap->x, h + stap->b, stap->vervolg});
        keten.slot = stap->vervolg ? EofKeten::Slot::Open : EofKeten::Slot::Einde;
    }
}

std::optional<Treffer> pdf_lengte(Leesvenster& venster) {
    auto einde = zoek_eof_einde(venster, PDF_MAXIMUM, EofSoort::OokMiddenInRegel);
    if (!einde) return std::nullopt;
    std::string woord = "pdf";
    auto kop = lees_venster(venster, 0, std::min(*einde, KOP_ZOEKEN));
    if (kop && kop->size() >= 17 && bevat(*kop, "Adobe Illustrator")) woord = "ai";
    return Treffer{woord, *einde};
}

namespace {
bool pdf_handtekening(Bytes probe) { return begint_met(probe, "%PDF-"); }
}  // namespace

const Herkenner pdf_herkenner{"PDF", "%", pdf_handtekening, pdf_lengte, "%P"};

}  // namespace kern
