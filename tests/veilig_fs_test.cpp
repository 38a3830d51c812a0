// Destroying on file systems that are not simply "blocks in place": NTFS through ntfs-3g (its
// attributes decide), and btrfs, where an overwrite in place never reaches the old blocks.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "hulp/hulp.hpp"
#include "kern/veilig.hpp"

namespace fs = std::filesystem;
using namespace kern;

namespace {

const std::string GECOMPRIMEERD =
    "Gecomprimeerd bestand: overschrijven komt niet op dezelfde plek terecht. Haal eerst de compressie weg "
    "(Eigenschappen → Geavanceerd) of verwijder het gewoon en wis daarna de vrije ruimte.";

// An image of `mib` MiB made by the given mkfs command, mounted at werk/mnt.
struct Koppeling {
    Koppeling(const fs::path& werk, uint64_t mib, std::vector<std::string> mkfs, std::vector<std::string> koppel) {
        beeld = werk / "vol.img";
        mnt = werk / "mnt";
        { std::ofstream(beeld).close(); }
        fs::resize_file(beeld, mib * 1048576);
        mkfs.push_back(beeld.string());
        auto maak = hulp::voer_uit(mkfs);
        if (maak.status != 0) {
            fout = maak.fout;
            return;
        }
        fs::create_directories(mnt);
        koppel.push_back(beeld.string());
        koppel.push_back(mnt.string());
        auto uit = hulp::voer_uit(koppel);
        if (uit.status != 0) {
            fout = uit.fout;
            return;
        }
        gekoppeld = true;
    }
    ~Koppeling() {
        if (gekoppeld) hulp::voer_uit({"umount", mnt.string()});
    }
    fs::path beeld, mnt;
    bool gekoppeld = false;
    std::string fout;
};

uint32_t ntfs_bits(const fs::path& pad) {
    uint32_t bits = 0;
    getxattr(pad.c_str(), "system.ntfs_attrib", &bits, sizeof bits);
    return bits;
}

void zet_ntfs_bits(const fs::path& pad, uint32_t bits) {
    ASSERT_EQ(setxattr(pad.c_str(), "system.ntfs_attrib", &bits, sizeof bits, 0), 0);
}

}  // namespace

TEST(VernietigOpNtfs, AttributenVanNtfs3g) {
    if (!hulp::is_root() || !hulp::heeft_programma("ntfs-3g")) GTEST_SKIP() << "ntfs-3g koppelen vraagt root";
    hulp::TijdelijkeMap werk;
    Koppeling k(werk.pad, 16, {"/usr/sbin/mkntfs", "-F", "-q", "-f"}, {"ntfs-3g", "-o", "compression"});
    ASSERT_TRUE(k.gekoppeld) << k.fout;

    // NTFS's read-only bit is dropped first; the file is destroyed like any other.
    hulp::schrijf_bestand(k.mnt / "alleen-lezen.txt", std::vector<uint8_t>(3000, 1));
    zet_ntfs_bits(k.mnt / "alleen-lezen.txt", ntfs_bits(k.mnt / "alleen-lezen.txt") | 0x1);
    auto weg = vernietig_bestand(k.mnt / "alleen-lezen.txt", 3);
    ASSERT_TRUE(weg) << weg.error();
    EXPECT_EQ(weg->bytes, 4096u);
    EXPECT_FALSE(fs::exists(k.mnt / "alleen-lezen.txt"));

    // A file in a compressed folder is compressed: left as it is, with its reason.
    fs::create_directory(k.mnt / "klein");
    zet_ntfs_bits(k.mnt / "klein", ntfs_bits(k.mnt / "klein") | 0x800);
    hulp::schrijf_bestand(k.mnt / "klein" / "f.txt", std::vector<uint8_t>(20000, 'x'));
    ASSERT_TRUE(ntfs_bits(k.mnt / "klein" / "f.txt") & 0x800);
    auto gecomprimeerd = vernietig_bestand(k.mnt / "klein" / "f.txt", 1);
    ASSERT_FALSE(gecomprimeerd);
    EXPECT_EQ(gecomprimeerd.error(), GECOMPRIMEERD);
    EXPECT_EQ(hulp::lees_bestand(k.mnt / "klein" / "f.txt"), std::vector<uint8_t>(20000, 'x'));
}

TEST(VernietigOpBtrfs, KopieBijSchrijvenTeltAlsGecomprimeerd) {
    if (!hulp::is_root() || !hulp::heeft_programma("mkfs.btrfs")) GTEST_SKIP() << "btrfs koppelen vraagt root en mkfs.btrfs";
    hulp::TijdelijkeMap werk;
    Koppeling k(werk.pad, 128, {"mkfs.btrfs", "-q", "-f"}, {"mount", "-o", "loop"});
    if (!k.gekoppeld) GTEST_SKIP() << "btrfs niet te koppelen: " << k.fout;

    hulp::schrijf_bestand(k.mnt / "gewoon.txt", std::vector<uint8_t>(5000, 2));
    auto uit = vernietig_bestand(k.mnt / "gewoon.txt", 1);
    ASSERT_FALSE(uit);
    EXPECT_EQ(uit.error(), GECOMPRIMEERD);
    EXPECT_EQ(hulp::lees_bestand(k.mnt / "gewoon.txt"), std::vector<uint8_t>(5000, 2));

    // With the no-copy-on-write flag (set while the file is empty) the overwrite stays in place.
    { std::ofstream(k.mnt / "nocow.txt").close(); }
    ASSERT_EQ(hulp::voer_uit({"chattr", "+C", (k.mnt / "nocow.txt").string()}).status, 0);
    hulp::schrijf_bestand(k.mnt / "nocow.txt", std::vector<uint8_t>(5000, 3));
    auto nocow = vernietig_bestand(k.mnt / "nocow.txt", 1);
    ASSERT_TRUE(nocow) << nocow.error();
    EXPECT_FALSE(fs::exists(k.mnt / "nocow.txt"));
}

TEST(VernietigAlleenLezen, BestandssysteemAlleenLezen) {
    if (!hulp::is_root()) GTEST_SKIP() << "koppelen vraagt root";
    hulp::TijdelijkeMap werk;
    fs::create_directories(werk / "t");
    ASSERT_EQ(hulp::voer_uit({"mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", (werk / "t").string()}).status, 0);
    hulp::schrijf_bestand(werk / "t" / "a.txt", std::vector<uint8_t>(100, 4));
    ASSERT_EQ(hulp::voer_uit({"mount", "-o", "remount,ro", (werk / "t").string()}).status, 0);
    WisVerslag verslag;
    bool weg = vernietig_een(werk / "t" / "a.txt", 1, verslag, {});
    hulp::voer_uit({"umount", (werk / "t").string()});
    EXPECT_FALSE(weg);
    ASSERT_EQ(verslag.overgeslagen.size(), 1u);
    EXPECT_EQ(verslag.overgeslagen[0].second, "Geen toegang (beheerdersrechten of alleen-lezen).");
}

TEST(VernietigOpNtfs, BenoemdeStromenVanNtfs3g) {
    // ntfs-3g shows a file's named streams as "user." attributes and gives a rewritten stream new
    // clusters, leaving the old bytes on the volume. Such a file is left whole and not counted; the
    // file beside it without streams is destroyed, and its bytes are gone from the image.
    if (!hulp::is_root() || !hulp::heeft_programma("ntfs-3g")) GTEST_SKIP() << "ntfs-3g koppelen vraagt root";
    hulp::TijdelijkeMap werk;
    Koppeling k(werk.pad, 16, {"/usr/sbin/mkntfs", "-F", "-q", "-f"}, {"ntfs-3g"});
    ASSERT_TRUE(k.gekoppeld) << k.fout;
    std::string hoofd(9000, 'h'), stroom;
    while (stroom.size() < 7000) stroom += "STROOM-GEHEIM-";
    hulp::schrijf_tekst(k.mnt / "met-stroom.txt", hoofd);
    ASSERT_EQ(setxattr((k.mnt / "met-stroom.txt").c_str(), "user.geheim", stroom.data(), stroom.size(), 0), 0);
    // Read-only as well: a refused file keeps that attribute too.
    auto ntfs_bits = [&] {
        uint32_t bits = 0;
        EXPECT_EQ(getxattr((k.mnt / "met-stroom.txt").c_str(), "system.ntfs_attrib", &bits, sizeof bits),
                  static_cast<ssize_t>(sizeof bits));
        return bits;
    };
    const uint32_t alleen_lezen = ntfs_bits() | 0x1;
    ASSERT_EQ(setxattr((k.mnt / "met-stroom.txt").c_str(), "system.ntfs_attrib", &alleen_lezen, sizeof alleen_lezen, 0), 0);
    std::string los;
    while (los.size() < 9000) los += "LOS-GEHEIM-";
    hulp::schrijf_tekst(k.mnt / "zonder.txt", los);

    WisVerslag verslag = vernietig_lijst({(k.mnt / "met-stroom.txt").string(), (k.mnt / "zonder.txt").string()}, 3, {});
    EXPECT_EQ(verslag.gewist, 1u);
    EXPECT_EQ(verslag.gecontroleerd, 1u);
    ASSERT_EQ(verslag.overgeslagen.size(), 1u);
    EXPECT_EQ(verslag.overgeslagen[0].first, (k.mnt / "met-stroom.txt").string());
    EXPECT_EQ(verslag.overgeslagen[0].second,
              "Stroom geheim: deze koppeling (ntfs-3g) schrijft een benoemde stroom niet op dezelfde plek terug; het "
              "bestand is niet overschreven. Verwijder het gewoon en wis daarna de vrije ruimte, of vernietig het onder "
              "Windows.");
    auto data = hulp::lees_bestand(k.mnt / "met-stroom.txt");
    EXPECT_EQ(std::string(data.begin(), data.end()), hoofd) << "een geweigerd bestand blijft heel";
    EXPECT_EQ(ntfs_bits(), alleen_lezen) << "een geweigerd bestand blijft alleen-lezen";
    EXPECT_FALSE(fs::exists(k.mnt / "zonder.txt"));
    hulp::voer_uit({"umount", k.mnt.string()});
    k.gekoppeld = false;
    auto beeld = hulp::lees_bestand(k.beeld);
    std::string inhoud(beeld.begin(), beeld.end());
    EXPECT_EQ(inhoud.find("LOS-GEHEIM-"), std::string::npos);
    EXPECT_NE(inhoud.find("STROOM-GEHEIM-"), std::string::npos) << "de stroom van het geweigerde bestand staat er nog";
}

TEST(VernietigOpNtfs, MapMetBenoemdeStroomOpNtfs3g) {
    // A folder can carry a named stream of its own. Its files are destroyed; the folder itself, whose
    // stream ntfs-3g cannot overwrite in place, stays with the reason, rather than being removed and
    // its stream's bytes left on the volume unreported.
    if (!hulp::is_root() || !hulp::heeft_programma("ntfs-3g")) GTEST_SKIP() << "ntfs-3g koppelen vraagt root";
    hulp::TijdelijkeMap werk;
    Koppeling k(werk.pad, 16, {"/usr/sbin/mkntfs", "-F", "-q", "-f"}, {"ntfs-3g"});
    ASSERT_TRUE(k.gekoppeld) << k.fout;
    const fs::path map = k.mnt / "map";
    fs::create_directories(map);
    hulp::schrijf_tekst(map / "binnen.txt", std::string(5000, 'b'));
    std::string stroom;
    while (stroom.size() < 7000) stroom += "MAPSTROOM-GEHEIM-";
    ASSERT_EQ(setxattr(map.c_str(), "user.kenmerk", stroom.data(), stroom.size(), 0), 0);

    WisVerslag verslag = vernietig_lijst({map.string()}, 1, {});
    EXPECT_EQ(verslag.gewist, 1u);
    EXPECT_FALSE(fs::exists(map / "binnen.txt"));
    EXPECT_TRUE(fs::is_directory(map));
    ASSERT_EQ(verslag.overgeslagen.size(), 1u);
    EXPECT_EQ(verslag.overgeslagen[0].first, map.string());
    EXPECT_EQ(verslag.overgeslagen[0].second,
              "Stroom kenmerk: deze koppeling (ntfs-3g) schrijft een benoemde stroom niet op dezelfde plek terug; de "
              "map is niet verwijderd. Verwijder haar gewoon en wis daarna de vrije ruimte, of vernietig haar onder "
              "Windows.");
}
