// OLE compound files (.doc, .xls, .ppt, .msg): the length follows from the highest sector that the
// FAT marks in use; the stream names in the directory tell the application.
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "kern/carve/documenten.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/tekstzoeken.hpp"

namespace kern {
namespace {

constexpr uint64_t OLE_MAXIMUM = 2147483648ULL;
constexpr uint32_t VRIJ = 0xFFFFFFFF;
constexpr uint32_t EERSTE_MARKERING = 0xFFFFFFFA;  // from here on the values are markers, not sectors
constexpr uint32_t KOP_FAT_SECTOREN = 109;        // FAT sectors the header lists itself

struct Stroomnaam {
    std::string_view naam;
    const char* woord;
};
constexpr std::array<Stroomnaam, 5> STROMEN{{
    {"WordDocument", "doc"},
    {"Workbook", "xls"},
    {"Book", "xls"},
    {"PowerPoint", "ppt"},
    {"__substg1.0_", "msg"},
}};

}  // namespace

std::optional<Treffer> ole_lengte(Leesvenster& venster) {
    auto kop_bytes = lees_venster(venster, 0, 512);
    if (!kop_bytes) return std::nullopt;
    // Later reads may move the window; keep the header.
    std::array<uint8_t, 512> kop;
    std::copy(kop_bytes->begin(), kop_bytes->end(), kop.begin());
    const Bytes k(kop);

    const uint16_t verschuiving = lees_u16_le(k, 30);
    if (verschuiving != 9 && verschuiving != 12) return std::nullopt;
    const uint64_t sector = uint64_t{1} << verschuiving;
    const uint32_t fat_sectoren = std::min(lees_u32_le(k, 44), KOP_FAT_SECTOREN);

    // The FAT sectors the header lists, in the order of their place in the file: the highest
    // entry in use does not depend on the order, and neighbouring sectors share one window read.
    // A FAT sector so far out that the file would exceed the limit whatever it holds ends the rule
    // before anything is read there.
    struct FatSector {
        uint32_t sector;
        uint32_t volgorde;
    };
    std::vector<FatSector> fat;
    for (uint32_t i = 0; i < fat_sectoren; ++i) {
        const uint32_t e = lees_u32_le(k, 76 + 4 * i);
        if (e >= EERSTE_MARKERING) continue;
        if ((uint64_t{e} + 2) * sector > OLE_MAXIMUM) return std::nullopt;
        fat.push_back({e, i});
    }
    std::sort(fat.begin(), fat.end(), [](const FatSector& a, const FatSector& b) { return a.sector < b.sector; });

    // Sector s starts at (s + 1) x sector: sector numbers are 32-bit, so this fits in 64 bits.
    uint64_t hoogste = 0;
    const uint64_t per_sector = sector / 4;
    for (const auto& [e, i] : fat) {
        hoogste = std::max<uint64_t>(hoogste, e);
        auto inhoud = lees_venster(venster, (uint64_t{e} + 1) * sector, sector);
        if (!inhoud) return std::nullopt;
        for (uint64_t j = per_sector; j-- > 0;) {
            if (lees_u32_le(*inhoud, j * 4) != VRIJ) {
                hoogste = std::max(hoogste, i * per_sector + j);
                break;  // the highest used entry of this sector is all that counts
            }
        }
    }
    const uint64_t lengte = (hoogste + 2) * sector;  // at most about 2^32 x 4096
    if (lengte > OLE_MAXIMUM) return std::nullopt;

    const uint32_t map_sector = lees_u32_le(k, 48);
    std::string woord = "ole";
    if (auto map = lees_venster(venster, (uint64_t{map_sector} + 1) * sector, 2 * sector)) {
        for (const auto& s : STROMEN) {
            if (bevat_utf16(*map, s.naam)) {
                woord = s.woord;
                break;
            }
        }
    }
    return Treffer{woord, lengte};
}

namespace {
bool ole_handtekening(Bytes probe) { return begint_met(probe, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }
}  // namespace

const Herkenner ole_herkenner{"OLE", "\xD0", ole_handtekening, ole_lengte, "\xD0\xCF"};

}  // namespace kern
