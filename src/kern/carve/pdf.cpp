// PDF: the file ends after the line of its last "%%EOF"; a PDF saved by Illustrator is an "ai".
#include <algorithm>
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

}  // namespace

std::optional<uint64_t> zoek_eof_einde(Leesvenster& venster, uint64_t maximum) {
    uint64_t vanaf = 5;
    for (;;) {
        auto x = volgende_eof_regel(venster, vanaf);
        if (!x) return std::nullopt;
        auto einde = som(*x, 5);
        if (!einde) return std::nullopt;
        uint64_t b = *einde;
        // At most two line-end bytes, in any combination, belong to the file.
        for (int i = 0; i < 2; ++i) {
            auto teken = lees_venster(venster, b, 1);
            if (!teken || !is_regeleinde((*teken)[0])) break;
            ++b;
        }
        auto vervolg = lees_venster(venster, b, VERVOLG);
        if (!vervolg) return b;  // too close to the end of the source to say more
        // An object or a cross-reference section after the marker: an incremental update follows
        // and the file goes on to a later "%%EOF".
        if (!bevat(*vervolg, " obj") && !bevat(*vervolg, "xref")) return b;
        if (b > maximum) return std::nullopt;
        vanaf = b;
    }
}

std::optional<Treffer> pdf_lengte(Leesvenster& venster) {
    auto einde = zoek_eof_einde(venster, PDF_MAXIMUM);
    if (!einde) return std::nullopt;
    std::string woord = "pdf";
    auto kop = lees_venster(venster, 0, std::min(*einde, KOP_ZOEKEN));
    if (kop && kop->size() >= 17 && bevat(*kop, "Adobe Illustrator")) woord = "ai";
    return Treffer{woord, *einde};
}

namespace {
bool pdf_handtekening(Bytes probe) { return begint_met(probe, "%PDF-"); }
}  // namespace

const Herkenner pdf_herkenner{"PDF", "%", pdf_handtekening, pdf_lengte};

}  // namespace kern
