// The NTFS volume and its records: boot-sector rules on patched copies of a real mkntfs volume, the
// update-sequence check, the attribute walk and the run-list decoder.
#include <gtest/gtest.h>

#include <cstring>

#include "hulp/hulp.hpp"
#include "kern/bytes.hpp"
#include "kern/ntfs.hpp"

namespace {

using kern::Stuk;

kern::Bron bron_van(std::vector<uint8_t> data) {
    uint64_t lengte = data.size();
    return kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(data)), lengte, "test");
}

std::vector<uint8_t> echt_volume() { return hulp::lees_bestand(hulp::fixture("ntfs-vol.img")); }

TEST(Runlijst, DecodeertRelatieveSignedOffsetsEnSparseRuns) {
    struct Geval {
        const char* naam;
        std::vector<uint8_t> bytes;
        std::vector<Stuk> stukken;
        bool beschadigd = false;
    };
    const std::vector<Geval> gevallen = {
        {"een run", {0x21, 0x18, 0x34, 0x56}, {{true, 0x5634, 0x18}}},
        {"negatieve offset", {0x21, 0x18, 0x34, 0x56, 0x11, 0x30, 0xE0}, {{true, 0x5634, 0x18}, {true, 0x5614, 0x30}}},
        {"sparse houdt het clusternummer", {0x11, 0x04, 0x10, 0x01, 0x10, 0x11, 0x02, 0x05},
         {{true, 0x10, 4}, {false, 0, 16}, {true, 0x15, 2}}},
        {"onder nul stopt", {0x11, 0x04, 0x10, 0x11, 0x02, 0xE0, 0x11, 0x01, 0x01}, {{true, 0x10, 4}}},
        {"kop 00 stopt", {0x11, 0x04, 0x10, 0x00, 0x11, 0x01, 0x01}, {{true, 0x10, 4}}},
        {"kop boven 8F stopt", {0x91, 0x01}, {}},
        {"lengteveld 0 stopt", {0x10, 0x01}, {}},
        {"run past niet", {0x33, 0x01, 0x02}, {}},
        {"overloop is beschadigd",
         {0x81, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x11, 0x01, 0x01},
         {{true, 0x7FFFFFFFFFFFFFFF, 1}},
         true},
    };
    for (const auto& g : gevallen) {
        auto lijst = kern::lees_runlijst(g.bytes);
        EXPECT_EQ(lijst.stukken, g.stukken) << g.naam;
        EXPECT_EQ(lijst.beschadigd, g.beschadigd) << g.naam;
    }
}

// A 1024-byte record with two strides whose last bytes hold the update sequence number 0x0102.
std::vector<uint8_t> leeg_record() {
    std::vector<uint8_t> r(1024, 0);
    std::memcpy(r.data(), "FILE", 4);
    r[4] = 48;  // array at 48
    r[6] = 3;   // usn + 2 strides
    r[48] = 0x02, r[49] = 0x01;
    r[50] = 0xAA, r[51] = 0xBB;
    r[52] = 0xCC, r[53] = 0xDD;
    r[510] = 0x02, r[511] = 0x01;
    r[1022] = 0x02, r[1023] = 0x01;
    r[20] = 56;  // first attribute
    r[24] = 0x00, r[25] = 0x04;  // bytes in use: 1024
    r[56] = 0xFF, r[57] = 0xFF, r[58] = 0xFF, r[59] = 0xFF;
    return r;
}

TEST(Fixups, HerstelAlleenEenHeelRecord) {
    auto goed = leeg_record();
    ASSERT_TRUE(kern::fixups_toepassen(goed));
    EXPECT_EQ(goed[510], 0xAA);
    EXPECT_EQ(goed[1023], 0xDD);

    // A stride written by another write: either byte of its end differs from the sequence number.
    for (size_t plek : {510, 511, 1022, 1023}) {
        auto gescheurd = leeg_record();
        gescheurd[plek] = 0x00;
        EXPECT_FALSE(kern::fixups_toepassen(gescheurd)) << plek;
    }

    auto te_veel = leeg_record();
    te_veel[6] = 4;  // claims three strides in 1024 bytes
    EXPECT_FALSE(kern::fixups_toepassen(te_veel));

    auto geen_file = leeg_record();
    geen_file[0] = 'B';
    EXPECT_FALSE(kern::fixups_toepassen(geen_file));
    EXPECT_FALSE(kern::fixups_toepassen(std::span<uint8_t>(goed).first(40)));
}

void zet_attribuut(std::vector<uint8_t>& r, size_t pos, std::vector<uint8_t> attr) {
    std::memcpy(r.data() + pos, attr.data(), attr.size());
}

TEST(Attributen, LopenTotHetEindeOfTotEenLengteDieLiegt) {
    auto r = leeg_record();
    ASSERT_TRUE(kern::fixups_toepassen(r));
    // resident 0x30 of 24 + 4 bytes, then non-resident 0x80 with a run list, then one that runs past the record
    std::vector<uint8_t> resident(32, 0);
    resident[0] = 0x30, resident[4] = 32, resident[16] = 4, resident[20] = 24;
    resident[24] = 'a', resident[25] = 'b', resident[26] = 'c', resident[27] = 'd';
    std::vector<uint8_t> niet_resident(72, 0);
    niet_resident[0] = 0x80, niet_resident[4] = 72, niet_resident[8] = 1, niet_resident[12] = 0x01;
    niet_resident[32] = 64, niet_resident[48] = 0x00, niet_resident[49] = 0x20;  // size 8192
    niet_resident[56] = 0x00, niet_resident[57] = 0x10;                          // initialised 4096
    niet_resident[64] = 0x11, niet_resident[65] = 0x02, niet_resident[66] = 0x40;
    std::vector<uint8_t> liegt(24, 0);
    liegt[0] = 0x10, liegt[4] = 0xF0, liegt[5] = 0x10;  // 4336 bytes long
    zet_attribuut(r, 56, resident);
    zet_attribuut(r, 88, niet_resident);
    zet_attribuut(r, 160, liegt);
    auto lijst = kern::attributen(r);
    ASSERT_EQ(lijst.size(), 2u);
    EXPECT_EQ(lijst[0].code, 0x30u);
    EXPECT_EQ(lijst[0].waarde, (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));
    EXPECT_TRUE(lijst[1].niet_resident);
    EXPECT_TRUE(lijst[1].naamloos);
    EXPECT_EQ(lijst[1].vlaggen, 0x0001);
    EXPECT_EQ(lijst[1].grootte, 8192u);
    EXPECT_EQ(lijst[1].geldig, 4096u);
    EXPECT_EQ(lijst[1].stukken, (std::vector<Stuk>{{true, 0x40, 2}}));

    // a resident value whose bounds do not fit the attribute is empty, the attribute still listed
    resident[20] = 30;
    zet_attribuut(r, 56, resident);
    lijst = kern::attributen(r);
    ASSERT_GE(lijst.size(), 1u);
    EXPECT_TRUE(lijst[0].waarde.empty());
}

TEST(NtfsOpen, LeestEenEchtVolume) {
    auto volume = kern::ntfs_open(bron_van(echt_volume()));
    ASSERT_TRUE(volume) << volume.error();
    EXPECT_EQ(volume->sectorgrootte, 512u);
    EXPECT_EQ(volume->clustergrootte, 4096u);
    EXPECT_EQ(volume->recordgrootte, 1024u);
    EXPECT_EQ(volume->clusters, 16u * 1024 * 1024 / 4096 - 1);  // mkntfs leaves the backup sector out
    EXPECT_FALSE(volume->mft_stukken.empty());
    EXPECT_GE(volume->mft_grootte, 16u * 1024);
    ASSERT_TRUE(volume->bitmap);
    EXPECT_EQ(volume->bitmap->size(), (volume->clusters + 7) / 8);
    EXPECT_TRUE(kern::cluster_bezet(*volume, 0));  // the boot sector's cluster
    EXPECT_TRUE(kern::cluster_bezet(*volume, volume->clusters));
}

TEST(NtfsOpen, BeschadigdeOpstartsectorGeeftDeVasteMeldingen) {
    struct Geval {
        const char* naam;
        size_t offset;
        std::vector<uint8_t> bytes;
        std::string melding;  // empty: opens
    };
    const std::vector<Geval> gevallen = {
        {"geen NTFS", 3, {'N', 'T', 'F', 'X'}, "Geen NTFS"},
        {"0 sectoren per cluster", 13, {0}, "Ongeldige NTFS-opstartsector"},
        {"F3: 4 MiB clusters", 13, {0xF3}, "Ongeldige NTFS-opstartsector"},
        // F4 gives 2 MiB clusters, valid; the file table is then looked for 2 MiB x its cluster away
        {"F4: 2 MiB clusters", 13, {0xF4}, "MFT-record 0 is beschadigd"},
        {"sector van 0 bytes", 11, {0, 0}, "Ongeldige NTFS-opstartsector"},
        {"recordgrootte 0", 64, {0}, "Ongeldige MFT-recordgrootte"},
        {"recordgrootte 2^-17", 64, {0xEF}, "Ongeldige MFT-recordgrootte"},
        {"recordgrootte 2^-7", 64, {0xF9}, "Ongeldige MFT-recordgrootte"},
        {"recordgrootte 1 cluster", 64, {0x01}, ""},
        {"MFT ver buiten het volume", 48, {0, 0, 0, 0, 0, 0, 0, 0x10}, "MFT-record 0 is beschadigd"},
    };
    const auto origineel = echt_volume();
    for (const auto& g : gevallen) {
        auto data = origineel;
        std::memcpy(data.data() + g.offset, g.bytes.data(), g.bytes.size());
        auto volume = kern::ntfs_open(bron_van(std::move(data)));
        if (g.melding.empty()) {
            EXPECT_TRUE(volume) << g.naam << ": " << (volume ? "" : volume.error());
        } else {
            ASSERT_FALSE(volume) << g.naam;
            EXPECT_EQ(volume.error(), g.melding) << g.naam;
        }
    }
}

TEST(NtfsOpen, Record0EnBitmapSchade) {
    auto origineel = echt_volume();
    auto boot = kern::Bytes(origineel).first(512);
    uint64_t mft = kern::lees_u64_le(boot, 48) * 4096;

    auto gescheurd = origineel;
    gescheurd[mft + 510] ^= 0xFF;  // torn write in record 0
    auto v = kern::ntfs_open(bron_van(gescheurd));
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), "MFT-record 0 is beschadigd");

    // Record 6 (the bitmap) torn: the volume opens, without a bitmap.
    auto zonder = origineel;
    zonder[mft + 6 * 1024 + 510] ^= 0xFF;
    v = kern::ntfs_open(bron_van(zonder));
    ASSERT_TRUE(v) << v.error();
    EXPECT_FALSE(v->bitmap);
    EXPECT_TRUE(kern::cluster_bezet(*v, 100));

    // A bitmap that claims more than 1 GiB is not loaded.
    auto groot = origineel;
    size_t r6 = static_cast<size_t>(mft + 6 * 1024);
    size_t pos = r6 + kern::lees_u16_le(groot, r6 + 20);
    while (kern::lees_u32_le(groot, pos) != 0x80) pos += kern::lees_u32_le(groot, pos + 4);
    ASSERT_EQ(groot[pos + 8], 1);
    uint64_t twee_gib = uint64_t{2} << 30;
    std::memcpy(groot.data() + pos + 48, &twee_gib, 8);
    v = kern::ntfs_open(bron_van(groot));
    ASSERT_TRUE(v) << v.error();
    EXPECT_FALSE(v->bitmap);

    // A source whose first sector cannot be read.
    struct Kapot : kern::BronBestand {
        tl::expected<size_t, kern::OsFout> lees(uint64_t, std::span<uint8_t>) override {
            return tl::unexpected(platform::fout_van_code(EIO));
        }
    };
    auto kapot = kern::bron_uit(std::make_shared<Kapot>(), 1 << 20, "kapot");
    v = kern::ntfs_open(kapot);
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error().rfind("Kan de schijf niet lezen: ", 0), 0u) << v.error();
}

}  // namespace
