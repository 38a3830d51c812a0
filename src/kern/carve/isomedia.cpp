// ISO base media files (MP4, QuickTime, M4A, 3GP, HEIC, AVIF, CR3): the top-level boxes follow each
// other to the end of the file; the major brand of the first box names the kind.
#include <algorithm>
#include <array>
#include <string_view>

#include "kern/carve/media.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/looppad.hpp"

namespace kern {
namespace {

constexpr uint64_t ISO_MAXIMUM = 68719476736ULL;  // 64 GiB

std::string_view vier(Bytes b, size_t o) { return {reinterpret_cast<const char*>(b.data() + o), 4}; }

const char* woord_van_merk(std::string_view merk) {
    if (merk == "M4A " || merk == "M4B ") return "m4a";
    if (merk == "avif") return "avif";
    if (merk == "crx ") return "cr3";
    for (std::string_view h : {"heic", "heim", "heis", "heix", "mif1", "msf1"})
        if (merk == h) return "heic";
    if (merk == "qt  ") return "mov";
    if (merk.starts_with("3gp") || merk.starts_with("3g2")) return "3gp";
    return "mp4";
}

bool is_bovenste_doos(std::string_view soort) {
    static constexpr std::array<std::string_view, 20> DOZEN{
        "ftyp", "moov", "mdat", "free", "skip", "wide", "uuid", "meta", "pnot", "udta",
        "moof", "mfra", "sidx", "styp", "pdin", "prfl", "junk", "iinf", "iloc", "idat"};
    return std::find(DOZEN.begin(), DOZEN.end(), soort) != DOZEN.end();
}

}  // namespace

std::optional<Treffer> iso_lengte(Leesvenster& venster) {
    auto kop = lees_venster(venster, 0, 12);
    if (!kop) return std::nullopt;
    const std::string woord = woord_van_merk(vier(*kop, 8));

    // One top-level box at hit-relative p: its size, whether it holds media, or the end of the walk.
    auto doos_op = [&](uint64_t p, uint8_t) -> Kettingstap {
        auto doos = lees_venster(venster, p, 16);
        if (!doos) return {Afloop::Klaar};  // the source ends or refuses: the boxes so far make the file
        const std::string_view soort = vier(*doos, 4);
        if (!is_bovenste_doos(soort)) return {Afloop::Klaar};
        uint64_t grootte = lees_u32_be(*doos, 0);
        if (grootte == 1) grootte = lees_u64_be(*doos, 8);
        if (grootte == 0) return {Afloop::Niets};  // "to the end of the file": no end to give
        if (grootte < 8) return {Afloop::Klaar};
        return {Afloop::Open, grootte, 0, soort == "moov" || soort == "mdat" || soort == "meta"};
    };
    const uint64_t h = venster.basis;  // below 2^63: h + 64 GiB does not overflow
    // A size that wraps the position (a 64-bit size near 2^64) or runs past 64 GiB is no file.
    Ketting eigen;
    const KettingLoop loop = loop_ketting(eigen, venster.geheugen, "iso", venster, h, 0, h + ISO_MAXIMUM, UINT64_MAX, doos_op);
    if (loop.pad->afloop != Afloop::Klaar) return std::nullopt;
    const uint64_t p = loop.pad->verder - h;
    if (loop.merken() == 0 || p <= 32) return std::nullopt;  // no media box
    return Treffer{woord, p};
}

namespace {
// A file-type box of 8 to 512 bytes at the start.
bool iso_handtekening(Bytes probe) {
    if (probe[0] != 0 || probe[1] != 0) return false;
    const uint32_t grootte = lees_u32_be(probe, 0);
    return grootte >= 8 && grootte <= 512 && begint_met(probe.subspan(4), "ftyp");
}
}  // namespace

const Herkenner iso_herkenner{"ISO media", std::string_view("\0", 1), iso_handtekening, iso_lengte, std::string_view("\0\0", 2)};

}  // namespace kern
