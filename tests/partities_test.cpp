#include <gtest/gtest.h>

#include <cstring>

#include "hulp/hulp.hpp"
#include "kern/bytes.hpp"
#include "kern/partities.hpp"

using namespace kern;

namespace {

std::vector<Partitie> van_bestand(const std::filesystem::path& pad) {
    auto bron = open_kopie(pad.string());
    EXPECT_TRUE(bron) << pad;
    return bron ? lees_partities(*bron) : std::vector<Partitie>{};
}

std::vector<Partitie> van_bytes(std::vector<uint8_t> data) {
    uint64_t lengte = data.size();
    return lees_partities(bron_uit(std::make_shared<GeheugenBestand>(std::move(data)), lengte, "geheugen"));
}

void zet_u32(std::vector<uint8_t>& d, size_t o, uint32_t w) {
    for (int i = 0; i < 4; ++i) d[o + i] = static_cast<uint8_t>(w >> (8 * i));
}

// The GPT disk of the builder, read into memory to be patched per case (no checksum is checked).
std::vector<uint8_t> gpt_kopie() {
    auto d = hulp::lees_bestand(hulp::fixture("gpt.img"));
    d.resize(2 * 1024 * 1024);  // the tables and the first partition's boot sector
    return d;
}

}  // namespace

TEST(Partities, EchteSchijven) {
    auto gpt = van_bestand(hulp::fixture("gpt.img"));
    ASSERT_EQ(gpt.size(), 2u);
    EXPECT_EQ(gpt[0], (Partitie{1, 1048576, 16u << 20, "Gegevens", "NTFS"}));
    EXPECT_EQ(gpt[1].nr, 3u);  // empty slots count
    EXPECT_EQ(gpt[1].soort, "Foto's");
    EXPECT_EQ(gpt[1].bestandssysteem, "FAT32");
    EXPECT_EQ(gpt[1].lengte, 24u << 20);

    auto mbr = van_bestand(hulp::fixture("mbr.img"));
    ASSERT_EQ(mbr.size(), 2u);  // the extended partition and its logical one are not listed
    EXPECT_EQ(mbr[0], (Partitie{1, 2048 * 512, 81920 * 512, "MBR 0x0C", "FAT32"}));
    EXPECT_EQ(mbr[1], (Partitie{2, 83968ull * 512, 49152 * 512, "MBR 0x07", "NTFS"}));

    auto slot3 = van_bestand(hulp::fixture("mbr-slot3.img"));
    ASSERT_EQ(slot3.size(), 1u);
    EXPECT_EQ(slot3[0].nr, 3u);
    EXPECT_EQ(slot3[0].bestandssysteem, "?");

    auto vol = van_bestand(hulp::fixture("ntfs-vol.img"));
    EXPECT_EQ(vol, (std::vector<Partitie>{{0, 0, 16u << 20, "geheel", "NTFS"}}));
    EXPECT_EQ(van_bestand(hulp::fixture("exfat.img"))[0].bestandssysteem, "exFAT");
    EXPECT_EQ(van_bestand(hulp::fixture("vast.vhd"))[0].lengte, 16u << 20);
}

TEST(Partities, KorteEnLegeBronnen) {
    EXPECT_TRUE(van_bestand(hulp::fixture("leeg.img")).empty());
    EXPECT_TRUE(van_bestand(hulp::fixture("kort.img")).empty());
    // A partition table without 55 AA: one whole entry of unknown kind.
    auto d = hulp::lees_bestand(hulp::fixture("mbr.img"));
    d.resize(1 << 20);
    d[511] = 0;
    EXPECT_EQ(van_bytes(d), (std::vector<Partitie>{{0, 0, 1 << 20, "geheel", "?"}}));
    // 55 AA and only empty or extended slots: the whole entry again.
    d[511] = 0xAA;
    for (int i = 0; i < 4; ++i) d[446 + 16 * i + 4] = i == 1 ? 0x0F : 0x00;
    EXPECT_EQ(van_bytes(d), (std::vector<Partitie>{{0, 0, 1 << 20, "geheel", "?"}}));
}

TEST(Partities, MbrTypeInHoofdletters) {
    auto d = hulp::lees_bestand(hulp::fixture("mbr.img"));
    d.resize(1 << 20);
    d[446 + 4] = 0xab;
    auto lijst = van_bytes(d);
    ASSERT_FALSE(lijst.empty());
    EXPECT_EQ(lijst[0].soort, "MBR 0xAB");
}

TEST(Partities, GptRanden) {
    // A protective MBR whose EE entry is in the fourth slot still leads to the GPT.
    {
        auto d = gpt_kopie();
        std::memcpy(&d[446 + 48], &d[446], 16);
        std::memset(&d[446], 0, 16);
        EXPECT_EQ(van_bytes(d).size(), 2u);
    }
    // No "EFI PART": empty list, no whole entry.
    {
        auto d = gpt_kopie();
        d[512] = 'X';
        EXPECT_TRUE(van_bytes(d).empty());
    }
    // Truncated right after the header: the entry array reads as zeros, no entries.
    {
        auto d = gpt_kopie();
        d.resize(1024);
        EXPECT_TRUE(van_bytes(d).empty());
    }
    // 1000 entries claimed: read 256; the two real ones stay.
    {
        auto d = gpt_kopie();
        zet_u32(d, 512 + 80, 1000);
        EXPECT_EQ(van_bytes(d).size(), 2u);
    }
    // The cap is 256 entries: a copy of the first entry in slot 256 is read, one in slot 257 is not.
    {
        auto d = gpt_kopie();
        zet_u32(d, 512 + 80, 1000);
        std::memcpy(&d[1024 + 255 * 128], &d[1024], 128);
        std::memcpy(&d[1024 + 256 * 128], &d[1024], 128);
        auto lijst = van_bytes(d);
        ASSERT_EQ(lijst.size(), 3u);
        EXPECT_EQ(lijst[2].nr, 256u);
        EXPECT_EQ(lijst[2].begin, lijst[0].begin);
    }
    // Entry size 64 is taken as 128: the same two entries.
    {
        auto d = gpt_kopie();
        zet_u32(d, 512 + 84, 64);
        EXPECT_EQ(van_bytes(d).size(), 2u);
    }
    // An absurd entry size with 1000 entries: no huge allocation, no hang, entries beyond the source
    // read as empty.
    {
        auto d = gpt_kopie();
        zet_u32(d, 512 + 80, 1000);
        zet_u32(d, 512 + 84, 0xFFFFFFFF);
        auto lijst = van_bytes(d);
        ASSERT_EQ(lijst.size(), 1u);
        EXPECT_EQ(lijst[0].nr, 1u);
    }
    // Names: a full 36-unit name, an all-zero name.
    {
        auto d = gpt_kopie();
        size_t item = 1024;
        for (int i = 0; i < 36; ++i) {
            d[item + 56 + 2 * i] = static_cast<uint8_t>('a' + i % 26);
            d[item + 57 + 2 * i] = 0;
        }
        std::memset(&d[1024 + 2 * 128 + 56], 0, 72);
        auto lijst = van_bytes(d);
        ASSERT_EQ(lijst.size(), 2u);
        EXPECT_EQ(lijst[0].soort.size(), 36u);
        EXPECT_EQ(lijst[1].soort, "GPT");
    }
    // An unpaired surrogate in a name is replaced, not dropped.
    {
        auto d = gpt_kopie();
        d[1024 + 56] = 0x00;
        d[1024 + 57] = 0xD8;
        auto lijst = van_bytes(d);
        ASSERT_FALSE(lijst.empty());
        EXPECT_EQ(lijst[0].soort.substr(0, 3), "\xEF\xBF\xBD");
    }
}
