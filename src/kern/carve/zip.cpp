// ZIP and the packages built on it: the archive ends with its end-of-central-directory record and
// comment; the first member's name or the central directory tells a document package from a zip.
#include <algorithm>
#include <array>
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
    static constexpr std::array<uint8_t, 4> EIND{'P', 'K', 0x05, 0x06};
    uint64_t vanaf = 30;
    uint64_t plek = 0, map_begin = 0, map_grootte = 0;
    uint16_t commentaar = 0;
    for (;;) {
        auto gevonden = zoek_vooruit(venster, vanaf, EIND);
        if (!gevonden || *gevonden > HOOGSTE_EINDRECORD) return std::nullopt;
        auto record = lees_venster(venster, *gevonden, 22);
        if (!record) return std::nullopt;
        map_grootte = lees_u32_le(*record, 12);
        map_begin = lees_u32_le(*record, 16);
        if (map_begin + map_grootte == *gevonden) {  // two 32-bit values: no overflow in 64 bits
            plek = *gevonden;
            commentaar = lees_u16_le(*record, 20);
            break;
        }
        vanaf = *gevonden + 4;
    }
    const uint64_t einde = plek + 22 + commentaar;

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

const Herkenner zip_herkenner{"ZIP", "P", zip_handtekening, zip_lengte};

}  // namespace kern
