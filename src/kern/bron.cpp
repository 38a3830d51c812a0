/*
 * Opens a drive letter, a whole device or an image file as a Bron: a shared file handle with a
 * window of begin and lengte on it, bounded by eind. Reads go through lees_op, which clips to the
 * window and widens to whole 4096-byte units; lees_met_gaten builds on it to get past unreadable
 * units. Copies and windows of a Bron share one handle and its lock. Failures come back as OsFout
 * values.
 */
#include "kern/bron.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "platform/schijfkaart.hpp"

namespace kern {

namespace {

// Reads are widened to start on a multiple of this and to end on one or at the source's eind.
constexpr uint64_t EENHEID = 4096;
// Compared with the widened length: 262143 bytes asked from offset 0 become 262144, if the source
// is that long, and take the path over holes.
constexpr size_t KORTE_LEZING = 262144;

// Data too short to hold the text at that offset is no match, so callers need not check the length
// first.
bool gelijk(std::span<const uint8_t> data, size_t offset, std::string_view tekst) {
    return offset + tekst.size() <= data.size() && std::memcmp(data.data() + offset, tekst.data(), tekst.size()) == 0;
}

// Sets only the name and the handle; the caller still has to fill in lengte and eind. The handle
// is a PlatformBestand in every case, which the static_casts in the open functions below rely on.
tl::expected<Bron, OsFout> open_pad(const std::string& pad, std::string naam, bool volg_link = true) {
    auto bestand = volg_link ? platform::open_om_te_lezen(pad) : platform::open_zonder_link_te_lezen(pad);
    if (!bestand) return tl::unexpected(bestand.error());
    Bron bron;
    bron.naam = std::move(naam);
    bron.bestand = std::make_shared<PlatformBestand>(std::move(*bestand));
    return bron;
}

}  // namespace

tl::expected<size_t, OsFout> PlatformBestand::lees(uint64_t pos, std::span<uint8_t> buf) {
    // A short read has little hole to skip, and the seek that looks for one takes the file's position
    // lock: the many small reads that a restore's writers or the first-cluster probes make at once
    // would wait on each other there. The bytes are the same either way.
    if (buf.size() < KORTE_LEZING) return platform::lees_vol(bestand_, pos, buf.data(), buf.size());
    return platform::lees_vol_over_gaten(bestand_, pos, buf.data(), buf.size());
}

bool PlatformBestand::klaar_om_te_lezen(uint64_t pos, uint64_t lengte) const {
    return platform::staat_in_cache(bestand_, pos, lengte);
}

// Reading at or past the end gives 0 bytes, not an error, and testing that first keeps the
// subtraction from wrapping. With 10 bytes of data, 4 asked at position 8 gives 2.
tl::expected<size_t, OsFout> GeheugenBestand::lees(uint64_t pos, std::span<uint8_t> buf) {
    if (pos >= data_.size()) return size_t{0};
    size_t n = std::min<uint64_t>(buf.size(), data_.size() - pos);
    std::memcpy(buf.data(), data_.data() + pos, n);
    return n;
}

tl::expected<Bron, OsFout> open_schijf(char letter) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    // A character that names no drive is refused before any path is made from it.
    auto station = platform::station(letter);
    if (!station || station->apparaat.empty()) return tl::unexpected(platform::fout_van_code(ENOENT));
    auto bron = open_pad(station->apparaat, fmt::format("{}:", letter));
    if (!bron) return bron;
    bron->letter = letter;
    // Valid because open_pad stores nothing but a PlatformBestand.
    const auto& handvat = static_cast<PlatformBestand&>(*bron->bestand).handvat();
    auto lengte = platform::apparaat_lengte(handvat);
    if (lengte && *lengte > 0) {
        bron->lengte = bron->eind = *lengte;
        return bron;
    }
    // No size from the device: trust an NTFS boot sector, else take the largest length and let the
    // tolerant reads turn whatever lies past the real end into zeros.
    bron->lengte = bron->eind = GROOTSTE_LENGTE;
    // The provisional length has to be set before this read, since lees_op returns nothing at or
    // past lengte. The zeroed sector makes a short read fail the signature test.
    std::vector<uint8_t> sector(512, 0);
    auto gelezen = lees_op(*bron, 0, sector);
    if (gelezen && gelijk(sector, 3, "NTFS    ")) {
        // Total sectors at 40, bytes per sector at 11. NTFS leaves its backup boot sector out of
        // the count, hence one more: 2047 sectors of 512 become 2048 x 512 = 1048576 bytes. An
        // overflow or a total above GROOTSTE_LENGTE keeps the provisional length.
        uint64_t sectoren = lees_u64_le(sector, 40);
        uint64_t grootte = lees_u16_le(sector, 11);
        auto plus_een = som(sectoren, 1);
        auto totaal = plus_een ? product(*plus_een, grootte) : std::nullopt;
        if (totaal && *totaal <= GROOTSTE_LENGTE) bron->lengte = bron->eind = *totaal;
    }
    return bron;
}

// Unlike open_schijf there is no fallback: a device whose size is unknown, zero or above
// GROOTSTE_LENGTE is refused.
tl::expected<Bron, OsFout> open_toestel(uint32_t nummer) {
    auto pad = platform::fysieke_schijf(nummer);
    if (!pad) return tl::unexpected(platform::fout_van_code(ENOENT));
    auto bron = open_pad(*pad, fmt::format("Schijf {}", nummer));
    if (!bron) return bron;
    const auto& handvat = static_cast<PlatformBestand&>(*bron->bestand).handvat();
    auto lengte = platform::apparaat_lengte(handvat);
    if (!lengte || *lengte == 0 || *lengte > GROOTSTE_LENGTE)
        return tl::unexpected(platform::fout_zonder_code("grootte onbekend"));
    bron->lengte = bron->eind = *lengte;
    return bron;
}

namespace {

// The name is the last part of the path, b.img for /a/b.img. A path ending in a slash, or whose
// last part is a dot or two, keeps the whole path as its name.
tl::expected<Bron, OsFout> open_kopie_als(const std::string& pad, bool volg_link) {
    std::string naam = pad;
    auto slash = pad.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < pad.size()) naam = pad.substr(slash + 1);
    if (naam == "." || naam == "..") naam = pad;
    auto bron = open_pad(pad, naam, volg_link);
    if (!bron) return bron;
    const auto& handvat = static_cast<PlatformBestand&>(*bron->bestand).handvat();
    auto grootte = platform::bestand_grootte(handvat);
    if (!grootte) return tl::unexpected(grootte.error());
    uint64_t bruikbaar = std::min<uint64_t>(*grootte, GROOTSTE_LENGTE);
    // A fixed VHD is a raw image followed by a 512-byte footer starting with this cookie; it is
    // cut off so it does not count as disk content: 1049088 bytes become 1048576. The size test
    // keeps the subtraction from wrapping. Failing to read the footer fails the open.
    if (bruikbaar > 512) {
        auto kopie = platform::dupliceer(handvat);
        if (!kopie) return tl::unexpected(kopie.error());
        uint8_t voet[8];
        auto gelezen = platform::lees_vol(*kopie, bruikbaar - 512, voet, sizeof voet);
        if (!gelezen) return tl::unexpected(gelezen.error());
        if (*gelezen != sizeof voet) return tl::unexpected(platform::fout_zonder_code("failed to fill whole buffer"));
        if (std::memcmp(voet, "conectix", 8) == 0) bruikbaar -= 512;
    }
    bron->lengte = bron->eind = bruikbaar;
    return bron;
}

}  // namespace

tl::expected<Bron, OsFout> open_kopie(const std::string& pad) { return open_kopie_als(pad, true); }

tl::expected<Bron, OsFout> open_gekozen_kopie(const std::string& pad) { return open_kopie_als(pad, false); }

// The length is taken as given, not compared with what the file holds.
Bron bron_uit(std::shared_ptr<BronBestand> bestand, uint64_t lengte, std::string naam) {
    Bron bron;
    bron.naam = std::move(naam);
    bron.bestand = std::move(bestand);
    bron.lengte = bron.eind = lengte;
    return bron;
}

// Both ends are clamped to the parent: from a source of 1000 bytes, begin 900 and length 500 give
// 100 bytes, and a begin past the end gives an empty window. eind is kept from the parent, so
// widened reads may cross the window's edge but not the source's.
Bron bron_venster(const Bron& bron, uint64_t begin, uint64_t lengte) {
    Bron uit = bron;
    uint64_t b = std::min(begin, bron.lengte);
    uit.begin = bron.begin + b;
    uit.lengte = std::min(lengte, bron.lengte - b);
    return uit;
}

// May return fewer bytes than asked, and 0 at the end of the window. Example: 100 bytes at
// position 5000 read 4096 to 8192, then copy 100 bytes from 904 on.
tl::expected<size_t, OsFout> lees_op(const Bron& bron, uint64_t offset, std::span<uint8_t> buffer) {
    if (offset >= bron.lengte || buffer.empty()) return size_t{0};
    uint64_t n = std::min<uint64_t>(buffer.size(), bron.lengte - offset);
    uint64_t pos = bron.begin + offset;  // begin + lengte <= eind, so no overflow
    // Locked only for files that ask for it, and held until return so that it covers the read
    // itself. The mutex belongs to the shared file, so all windows on it wait for each other.
    std::unique_lock<std::mutex> slot(bron.bestand->slot, std::defer_lock);
    if (bron.bestand->met_slot()) slot.lock();
    uint64_t eind = pos + n;
    // Rounds up only when not already on a unit, and never beyond eind, so a source ending
    // mid-unit gets a shorter last read.
    eind = std::min(bron.eind, eind % EENHEID == 0 ? eind : eind + (EENHEID - eind % EENHEID));
    uint64_t start = pos - pos % EENHEID;
    uint64_t voor = pos - start;
    // Already on whole units, or ending at eind: read straight into the caller's buffer without a
    // copy.
    if (voor == 0 && eind - start == n) return bron.bestand->lees(pos, buffer.first(static_cast<size_t>(n)));
    std::vector<uint8_t> breed(static_cast<size_t>(eind - start), 0);
    auto gelezen = bron.bestand->lees(start, breed);
    if (!gelezen) return tl::unexpected(gelezen.error());
    // A short read counts from start, so the lead comes off first: with a lead of 904, 1000 bytes
    // read leave 96 for the caller, and 904 or fewer leave none.
    uint64_t bruikbaar = *gelezen > voor ? *gelezen - voor : 0;
    size_t gekopieerd = static_cast<size_t>(std::min(bruikbaar, n));
    std::memcpy(buffer.data(), breed.data() + voor, gekopieerd);
    return gekopieerd;
}

bool klaar_om_te_lezen(const Bron& bron, uint64_t offset, uint64_t lengte) {
    if (offset >= bron.lengte) return true;  // reads nothing
    const uint64_t n = std::min(lengte, bron.lengte - offset);
    return bron.bestand->klaar_om_te_lezen(bron.begin + offset, n);
}

// Tries the whole range at once and goes piece by piece only on an error. slecht counts failed
// pieces, not bytes, and the returned length then includes the zeroed ones.
GatenLezing lees_met_gaten(const Bron& bron, uint64_t offset, std::span<uint8_t> buffer) {
    auto heel = lees_op(bron, offset, buffer);
    if (heel) return {*heel, 0};
    uint64_t totaal = offset >= bron.lengte ? 0 : std::min<uint64_t>(buffer.size(), bron.lengte - offset);
    GatenLezing uit{totaal, 0};
    // Pieces follow the absolute 4096-byte units of the source, so one bad unit costs 4096 bytes
    // of zeros, not the two pieces it would straddle when counted from an unaligned offset.
    uint64_t pos = 0;
    while (pos < totaal) {
        uint64_t absoluut = bron.begin + offset + pos;
        // From absolute offset 5000 the first piece is 3192 bytes, up to 8192; later ones are 4096
        // until the rest is shorter.
        uint64_t stuk = std::min(totaal - pos, EENHEID - absoluut % EENHEID);
        auto deel = buffer.subspan(static_cast<size_t>(pos), static_cast<size_t>(stuk));
        if (!lees_op(bron, offset + pos, deel)) {
            std::fill(deel.begin(), deel.end(), 0);
            ++uit.slecht;
        }
        pos += stuk;
    }
    return uit;
}

// Expects the volume's first sector; FAT32 is seen only with at least 87 bytes. The FAT test takes
// the digit at 58 apart to accept FAT12 and FAT16 alike. Short, empty or unknown data gives a
// question mark.
std::string bestandssysteem_van(std::span<const uint8_t> s) {
    if (gelijk(s, 3, "EXFAT   ")) return "exFAT";
    if (gelijk(s, 3, "NTFS    ")) return "NTFS";
    if (gelijk(s, 82, "FAT32")) return "FAT32";
    if (gelijk(s, 54, "FAT1") && s.size() > 58 && (s[58] == '2' || s[58] == '6')) return "FAT";
    if ((s.size() >= 4 && s[0] == 0xEB && s[1] == 0x76 && s[2] == 0x90 && s[3] == 0x52) || gelijk(s, 3, "ReFS"))
        return "ReFS";
    return "?";
}

// Only a denied access gets the advice about administrator rights; other failures show the
// system's own text.
std::string toegang_melding(const OsFout& fout) {
    if (platform::soort_van_fout(fout) == platform::FoutSoort::Geweigerd)
        return "Geen toegang: NorviSalv heeft beheerdersrechten nodig om een schijf rechtstreeks te lezen.";
    return fmt::format("Kan de schijf niet lezen: {}", platform::fout_tekst(fout));
}

}  // namespace kern
