#include "kern/partities.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "kern/tekst.hpp"

namespace kern {

namespace {

constexpr uint64_t SECTOR = 512;
constexpr uint32_t MAX_GPT_ITEMS = 256;
// A GPT entry is 128 bytes in every table written by real tools; larger sizes are allowed by the
// format. Each entry is read on its own, so even an absurd size costs one sector per entry.
constexpr uint64_t MIN_GPT_ITEM = 128;

std::vector<uint8_t> lees_sector(const Bron& bron, uint64_t offset) {
    std::vector<uint8_t> sector(SECTOR, 0);
    if (!lees_op(bron, offset, sector)) std::fill(sector.begin(), sector.end(), 0);
    return sector;
}

std::string fs_op(const Bron& bron, uint64_t sector_nr) {
    auto offset = product(sector_nr, SECTOR);
    if (!offset) return "?";
    return bestandssysteem_van(lees_sector(bron, *offset));
}

Partitie geheel(const Bron& bron, std::string fs) { return Partitie{0, 0, bron.lengte, "geheel", std::move(fs)}; }

std::vector<Partitie> mbr(const Bron& bron, Bytes sector0) {
    std::vector<Partitie> uit;
    for (uint32_t i = 0; i < 4; ++i) {
        size_t slot = 446 + 16 * i;
        uint8_t type = sector0[slot + 4];
        uint32_t start = lees_u32_le(sector0, slot + 8);
        uint32_t aantal = lees_u32_le(sector0, slot + 12);
        if (type == 0x00 || type == 0x05 || type == 0x0F || aantal == 0) continue;
        uit.push_back(Partitie{i + 1, uint64_t{start} * SECTOR, uint64_t{aantal} * SECTOR,
                               fmt::format("MBR 0x{:02X}", type), fs_op(bron, start)});
    }
    if (uit.empty()) uit.push_back(geheel(bron, "?"));
    return uit;
}

std::vector<Partitie> gpt(const Bron& bron) {
    std::vector<uint8_t> kop(SECTOR, 0);
    auto gelezen = lees_op(bron, SECTOR, kop);
    if (!gelezen || *gelezen < SECTOR || std::memcmp(kop.data(), "EFI PART", 8) != 0) return {};
    uint64_t start = lees_u64_le(kop, 72);
    uint32_t aantal = std::min(lees_u32_le(kop, 80), MAX_GPT_ITEMS);
    uint64_t grootte = std::max<uint64_t>(lees_u32_le(kop, 84), MIN_GPT_ITEM);
    auto tabel = product(start, SECTOR);

    std::vector<Partitie> uit;
    std::vector<uint8_t> item(MIN_GPT_ITEM, 0);
    for (uint32_t i = 0; i < aantal; ++i) {
        // Only the first 128 bytes of an entry carry fields; the rest of a larger entry is unread.
        std::fill(item.begin(), item.end(), 0);
        auto binnen = product(i, grootte);
        auto positie = tabel && binnen ? som(*tabel, *binnen) : std::nullopt;
        if (positie) {
            if (auto n = lees_op(bron, *positie, item); !n) std::fill(item.begin(), item.end(), 0);
        }
        if (std::all_of(item.begin(), item.begin() + 16, [](uint8_t b) { return b == 0; })) continue;
        uint64_t eerste = lees_u64_le(item, 32);
        uint64_t laatste = lees_u64_le(item, 40);
        std::string naam = utf16le_naar_utf8(Bytes(item).subspan(56, 72));
        while (!naam.empty() && naam.back() == '\0') naam.pop_back();
        // (last - first) * 512 + 512, in the unsigned wrap-around arithmetic of the disk's own fields.
        uint64_t lengte = (laatste - eerste) * SECTOR + SECTOR;
        uit.push_back(Partitie{i + 1, eerste * SECTOR, lengte, naam.empty() ? "GPT" : naam, fs_op(bron, eerste)});
    }
    return uit;
}

}  // namespace

std::vector<Partitie> lees_partities(const Bron& bron) {
    std::vector<uint8_t> sector0(SECTOR, 0);
    auto gelezen = lees_op(bron, 0, sector0);
    if (!gelezen || *gelezen < SECTOR) return {};
    std::string fs = bestandssysteem_van(sector0);
    if (fs != "?" || sector0[510] != 0x55 || sector0[511] != 0xAA) return {geheel(bron, fs)};
    for (uint32_t i = 0; i < 4; ++i) {
        if (sector0[446 + 16 * i + 4] == 0xEE) return gpt(bron);
    }
    return mbr(bron, sector0);
}

}  // namespace kern
