// ZIP and the packages built on it: the archive ends with its end-of-central-directory record and
// comment; the first member's name or the central directory tells a document package from a zip.
#include <algorithm>
#include <any>
#include <array>
#include <map>
#include <string>
#include <string_view>

#include "kern/carve/documenten.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/tekstzoeken.hpp"

namespace kern {
namespace {

constexpr uint64_t HOOGSTE_EINDRECORD = 4294967296ULL;
constexpr uint64_t CENTRALE_MAP_ZOEKEN = 4194304;

struct Teken {
    std::string_view tekst;
    const char* woord;
};
// A stored "mimetype" first member names the package (EPUB, OpenDocument).
constexpr std::array<Teken, 4> MEDIATYPEN{{
    {"epub", "epub"},
    {"opendocument.text", "odt"},
    {"opendocument.spreadsheet", "ods"},
    {"opendocument.presentation", "odp"},
}};
// Otherwise a member that only that kind of package has.
constexpr std::array<Teken, 6> LEDEN{{
    {"word/document", "docx"},
    {"xl/workbook", "xlsx"},
    {"ppt/presentation", "pptx"},
    {"designmap.xml", "idml"},
    {"AndroidManifest.xml", "apk"},
    {"3D/3dmodel.model", "3mf"},
}};

template <size_t N>
std::string eerste_teken(Bytes bytes, const std::array<Teken, N>& tekens) {
    for (const auto& t : tekens)
        if (bevat(bytes, t.tekst)) return t.woord;
    return "zip";
}

constexpr std::array<uint8_t, 4> EIND{'P', 'K', 0x05, 0x06};
constexpr uint64_t EERSTE_ZOEKPLEK = 30;  // the search for the end record starts after the local header

struct Eindrecord {
    uint64_t plek = 0;  // hit-relative
    uint64_t map_begin = 0, map_grootte = 0;
    uint16_t commentaar = 0;
};

// The deep scan only probes block starts, and blocks are whole multiples of 512 bytes: a record that
// points back at any other place can never answer a hit of the walk, so it is not kept. A source
// full of records pointing between the block starts then waits with none of them.
constexpr uint64_t KLEINSTE_BLOK = 512;
constexpr uint64_t STUK = 1024;  // block starts per piece of the index

// An end record accepts exactly one hit: the one its central directory's offset plus size lead back
// to (record position - offset - size). Every record the run has passed over is indexed by that hit,
// so a later hit finds its own record without reading the candidates in between again; a source
// full of records that point elsewhere costs one pass, not one pass per hit. Positions absolute.
//
// A record is only read within HOOGSTE_EINDRECORD of the hit whose search reads it, and it waits
// for a hit after that one: every block start that waits lies within HOOGSTE_EINDRECORD ahead of
// the walk. So the index holds a slot per block start, in pieces that are made when a record first
// points into them and dropped once the walk is past them: at most 2^23 slots of 4 bytes, whatever
// the source holds, and nothing has to be searched twice.
struct EindIndex {
    uint64_t van = 0, tot = 0;                  // every record starting in [van, tot) is indexed
    uint64_t laatste_treffer = 0;
    std::optional<uint64_t> onleesbaar;         // a record at tot that could not be read
    // Per piece number, per block start in it: how far after it the first record lies that points
    // back at it (below HOOGSTE_EINDRECORD, so it fits), or 0 for none yet.
    std::map<uint64_t, std::array<uint32_t, STUK>> stukken;
};

std::optional<Eindrecord> lees_record(Leesvenster& venster, uint64_t plek) {
    auto record = lees_venster(venster, plek, 22);
    if (!record) return std::nullopt;
    return Eindrecord{plek, lees_u32_le(*record, 16), lees_u32_le(*record, 12), lees_u16_le(*record, 20)};
}

// The first end record from `vanaf` on whose central directory ends right before it (searched
// candidate by candidate, as without a memory).
std::optional<Eindrecord> zoek_record_vanaf(Leesvenster& venster, uint64_t vanaf) {
    for (;;) {
        auto gevonden = zoek_vooruit(venster, vanaf, Bytes(EIND));
        if (!gevonden || *gevonden > HOOGSTE_EINDRECORD) return std::nullopt;
        auto record = lees_record(venster, *gevonden);
        if (!record) return std::nullopt;
        if (record->map_begin + record->map_grootte == *gevonden) return record;  // 32-bit values: no overflow
        vanaf = *gevonden + 4;
    }
}

std::optional<Eindrecord> zoek_record(Leesvenster& venster) {
    // A hit elsewhere than a block start (a test, a caller of its own) searches as without a memory.
    if (!venster.geheugen || venster.basis % KLEINSTE_BLOK != 0) return zoek_record_vanaf(venster, EERSTE_ZOEKPLEK);
    auto& slot = venster.geheugen->per_regel["zip"];
    if (!slot.has_value()) slot = EindIndex{};
    auto& index = std::any_cast<EindIndex&>(slot);

    const uint64_t h = venster.basis;
    const uint64_t begin = h + EERSTE_ZOEKPLEK;  // basis + grens is the source length: no overflow
    if (h < index.laatste_treffer || begin < index.van || begin > index.tot) {
        index = EindIndex{};
        index.van = index.tot = begin;
    }
    index.laatste_treffer = h;
    const uint64_t blok = h / KLEINSTE_BLOK;
    index.stukken.erase(index.stukken.begin(), index.stukken.lower_bound(blok / STUK));  // behind the walk

    if (auto it = index.stukken.find(blok / STUK); it != index.stukken.end())
        if (const uint32_t afstand = it->second[blok % STUK]; afstand != 0) return lees_record(venster, afstand);
    if (index.onleesbaar) return std::nullopt;
    for (;;) {
        auto gevonden = zoek_vooruit(venster, index.tot - h, Bytes(EIND));
        if (!gevonden) {
            index.tot = h + venster.grens;
            return std::nullopt;
        }
        if (*gevonden > HOOGSTE_EINDRECORD) {
            index.tot = h + *gevonden;  // not looked at yet: a later hit may still reach it
            return std::nullopt;
        }
        auto record = lees_record(venster, *gevonden);
        index.tot = h + *gevonden;
        if (!record) {
            index.onleesbaar = index.tot;
            return std::nullopt;
        }
        index.tot += 4;  // the marker cannot start again inside itself
        const uint64_t terug = record->map_begin + record->map_grootte;
        if (terug == *gevonden) return record;
        // A record at P points back at the hit P - terug; the search of that hit starts 30 bytes
        // after it, so only a record at least that far from its hit can be its answer.
        const uint64_t plek = h + *gevonden;
        if (terug >= EERSTE_ZOEKPLEK && terug <= plek && plek - terug > h && (plek - terug) % KLEINSTE_BLOK == 0) {
            const uint64_t doel = (plek - terug) / KLEINSTE_BLOK;  // terug < *gevonden <= HOOGSTE_EINDRECORD
            uint32_t& afstand = index.stukken[doel / STUK][doel % STUK];
            if (afstand == 0) afstand = static_cast<uint32_t>(terug);
        }
    }
}

}  // namespace

std::optional<Treffer> zip_lengte(Leesvenster& venster) {
    auto kop = lees_venster(venster, 0, 30);
    if (!kop) return std::nullopt;
    const uint16_t naamlengte = lees_u16_le(*kop, 26);
    if (naamlengte == 0 || naamlengte > 512) return std::nullopt;
    auto naam_bytes = lees_venster(venster, 30, naamlengte);
    if (!naam_bytes) return std::nullopt;
    const bool mimetype = std::string_view(reinterpret_cast<const char*>(naam_bytes->data()), naam_bytes->size()) == "mimetype";

    // The first end record that points back at a central directory ending right before it. A
    // stored member may itself be a zip whose end record comes first; it does not point back at
    // this archive's directory, so the search moves on past it.
    auto record = zoek_record(venster);
    if (!record) return std::nullopt;
    const uint64_t einde = record->plek + 22 + record->commentaar;
    const uint64_t map_begin = record->map_begin, map_grootte = record->map_grootte;

    std::string woord = "zip";
    if (mimetype) {
        if (auto media = lees_venster(venster, 38, 80)) woord = eerste_teken(*media, MEDIATYPEN);
    } else if (auto map = lees_venster(venster, map_begin, std::min(map_grootte, CENTRALE_MAP_ZOEKEN))) {
        woord = eerste_teken(*map, LEDEN);
    }
    return Treffer{woord, einde};
}

namespace {
bool zip_handtekening(Bytes probe) { return begint_met(probe, "PK\x03\x04"); }
}  // namespace

const Herkenner zip_herkenner{"ZIP", "P", zip_handtekening, zip_lengte, "PK"};

}  // namespace kern
