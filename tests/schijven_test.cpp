// Drive and disk lists over a drive map of loop devices and over the machine's own mount table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hulp/hulp.hpp"
#include "kern/bytes.hpp"
#include "kern/schijven.hpp"
#include "platform/omgeving.hpp"
#include "platform/opslag.hpp"

namespace {

namespace fs = std::filesystem;

std::string lees_regel(const fs::path& pad) {
    std::ifstream in(pad);
    std::string regel;
    std::getline(in, regel);
    return regel;
}

// mbr.img on a partitioned loop device: FAT32 in p1, NTFS "Gegevens" in p2 (mounted by ntfs-3g), an unformatted
// logical partition in p5; a tmpfs mount beside them.
struct LusKaart {
    hulp::TijdelijkeMap tmp;
    std::string schijf;
    bool klaar = false;
    LusKaart() {
        auto kopie = tmp / "mbr.img";
        fs::copy_file(hulp::fixture("mbr.img"), kopie);
        auto lus = hulp::voer_uit({"losetup", "-f", "--show", "-P", kopie.string()});
        if (lus.status != 0) return;
        schijf = lus.uit.substr(0, lus.uit.find('\n'));
        fs::create_directories(tmp / "kaart");
        fs::create_directories(tmp / "ntfs");
        fs::create_directories(tmp / "ram");
        // Without udev the kernel's own partition scan may leave no nodes; partx adds them.
        if (!fs::exists(schijf + "p5")) hulp::voer_uit({"partx", "-a", schijf});
        for (int i = 0; i < 50 && !fs::exists(schijf + "p5"); ++i) hulp::voer_uit({"sleep", "0.1"});
        if (hulp::voer_uit({"ntfs-3g", "-o", "ro", schijf + "p2", (tmp / "ntfs").string()}).status != 0) return;
        if (hulp::voer_uit({"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", (tmp / "ram").string()}).status != 0) return;
        fs::create_directory_symlink(tmp / "ntfs", tmp / "kaart/e:");
        fs::create_symlink(schijf + "p2", tmp / "kaart/e::");
        fs::create_symlink(schijf + "p1", tmp / "kaart/f::");
        fs::create_symlink(schijf + "p5", tmp / "kaart/g::");
        fs::create_directory_symlink(tmp / "ram", tmp / "kaart/h:");
        fs::create_symlink(hulp::fixture("ntfs-vol.img"), tmp / "kaart/i::");
        fs::create_symlink(tmp / "weg", tmp / "kaart/j:");
        fs::create_symlink(schijf, tmp / "kaart/PhysicalDrive0");
        fs::create_symlink(hulp::fixture("gpt.img"), tmp / "kaart/PhysicalDrive1");
        klaar = true;
    }
    ~LusKaart() {
        hulp::voer_uit({"umount", (tmp / "ntfs").string()});
        hulp::voer_uit({"umount", (tmp / "ram").string()});
        if (!schijf.empty()) hulp::voer_uit({"losetup", "-d", schijf});
    }
};

std::optional<kern::Schijf> met_letter(const std::vector<kern::Schijf>& lijst, char letter) {
    for (const auto& s : lijst) {
        if (s.letter == letter) return s;
    }
    return std::nullopt;
}

TEST(SchijvenLijst, DriveMapOfLoopDevices) {
    if (!hulp::is_root()) GTEST_SKIP() << "losetup en mount vragen root";
    LusKaart kaart;
    ASSERT_TRUE(kaart.klaar) << "lusapparaat of mount mislukt";
    hulp::Omgeving map("NORVI_SCHIJVEN", (kaart.tmp / "kaart").c_str());
    hulp::Omgeving systeem("SystemDrive", "F:");

    auto lijst = kern::schijven_lijst();
    std::string letters;
    for (const auto& s : lijst) letters += s.letter;
    // H: is a RAM disk and J: has neither a root nor a device: both left out.
    EXPECT_EQ(letters, "EFGI");

    const std::string draait = lees_regel("/sys/block/" + fs::path(kaart.schijf).filename().string() + "/queue/rotational");
    const std::string soort = draait == "1" ? "hdd" : "ssd";

    auto e = *met_letter(lijst, 'E');
    EXPECT_EQ(e.bestandssysteem, "NTFS");
    EXPECT_EQ(e.label, "Gegevens");
    EXPECT_GT(e.totaal, 20u << 20);
    EXPECT_GT(e.vrij, 0u);
    EXPECT_LE(e.vrij, e.totaal);
    EXPECT_EQ(e.soort, soort);
    EXPECT_FALSE(e.verwisselbaar);
    EXPECT_FALSE(e.systeem);

    auto f = *met_letter(lijst, 'F');
    EXPECT_EQ(f.bestandssysteem, "FAT32");
    EXPECT_EQ(f.totaal, 0u);  // not mounted: no sizes
    EXPECT_TRUE(f.systeem);

    auto g = *met_letter(lijst, 'G');
    EXPECT_EQ(g.bestandssysteem, "RAW");
    EXPECT_EQ(g.label, "");

    // An image file answers neither storage query.
    auto i = *met_letter(lijst, 'I');
    EXPECT_EQ(i.bestandssysteem, "NTFS");
    EXPECT_EQ(i.label, "NorviTest");
    EXPECT_EQ(i.soort, "?");

    // Partitions lie on their loop disk; an image file volume on none of the map's disks.
    EXPECT_EQ(kern::schijfnummer('e'), 0u);
    EXPECT_EQ(kern::schijfnummer('G'), 0u);
    EXPECT_EQ(kern::schijfnummer('I'), std::nullopt);
    EXPECT_EQ(kern::schijfnummer('Q'), std::nullopt);
}

TEST(SchijvenLijst, TheMachinesOwnMountTable) {
    hulp::Omgeving map("NORVI_SCHIJVEN", nullptr);
    hulp::Omgeving systeem("SystemDrive", nullptr);
    auto lijst = kern::schijven_lijst();
    auto c = met_letter(lijst, 'C');
    if (!c) GTEST_SKIP() << "geen blokapparaat op /";
    EXPECT_TRUE(c->systeem);
    EXPECT_GT(c->totaal, 0u);
    EXPECT_NE(c->soort, "netwerk");
    // Even where the root disk may not be read (a container), the mounted volume's type is known.
    EXPECT_NE(c->bestandssysteem, "RAW");
    for (const auto& s : lijst) {
        EXPECT_EQ(s.systeem, s.letter == 'C') << s.letter;
        EXPECT_FALSE(s.bestandssysteem.empty()) << s.letter;
    }
    // C:'s disk number is its disk's place among the /sys/block disks. Other tests attach and detach
    // loop devices meanwhile, which renumbers the disks: the two look-ups must agree in one of a few
    // tries, taken close together.
    auto station = platform::station('C');
    auto schijf = platform::ouderschijf(station->apparaat);
    ASSERT_TRUE(schijf);
    bool gelijk = false;
    for (int poging = 0; poging < 20 && !gelijk; ++poging) {
        auto nummer = kern::schijfnummer('C');
        ASSERT_TRUE(nummer);
        gelijk = platform::fysieke_schijf(*nummer) == "/dev/" + *schijf;
    }
    EXPECT_TRUE(gelijk);
}

TEST(SchijvenLijst, SystemDriveRule) {
    struct Geval {
        const char* waarde;
        char letter;
    };
    // Not valid text: a stray byte, an overlong form, an encoded surrogate.
    for (auto g : {Geval{nullptr, 'C'}, Geval{"", 'C'}, Geval{"D:", 'D'}, Geval{"d:", 'd'}, Geval{"\xff:", 'C'},
                   Geval{"\xC0\x80:", 'C'}, Geval{"\xED\xA0\x80:", 'C'}}) {
        hulp::Omgeving systeem("SystemDrive", g.waarde);
        EXPECT_EQ(platform::systeem_letter(), g.letter) << (g.waarde ? g.waarde : "(geen)");
    }
}

TEST(ModelNaam, ReadsTrimmedZeroEndedTexts) {
    std::vector<uint8_t> buf(1024, 0);
    auto zet = [&](size_t o, std::string_view t) { std::copy(t.begin(), t.end(), buf.begin() + static_cast<long>(o)); };
    zet(40, "  SanDisk   ");
    zet(60, "Ultra\xff Fit");
    std::fill(buf.begin() + 1000, buf.end(), 'x');  // no zero byte before the end
    struct Geval {
        uint32_t offset;
        std::string uit;
    };
    for (auto g : {Geval{0, ""}, Geval{40, "SanDisk"}, Geval{60, "Ultra\xef\xbf\xbd Fit"}, Geval{1000, ""},
                   Geval{1024, ""}, Geval{5000, ""}, Geval{100, ""}}) {
        EXPECT_EQ(kern::model_naam(buf, g.offset), g.uit) << g.offset;
    }
}

TEST(ApparaatBeschrijving, VendorAndModelFromSysfs) {
    if (!hulp::is_root()) GTEST_SKIP() << "losetup vraagt root";
    // Whatever disk carries "/": its descriptor names its vendor and model files as sysfs has them.
    auto station = platform::station('C');
    hulp::Omgeving map("NORVI_SCHIJVEN", nullptr);
    station = platform::station('C');
    if (!station) GTEST_SKIP() << "geen blokapparaat op /";
    auto b = platform::apparaat_beschrijving(station->apparaat);
    ASSERT_TRUE(b);
    auto schijf = *platform::ouderschijf(station->apparaat);
    auto verwacht = [&](const char* bestand) {
        auto tekst = lees_regel("/sys/block/" + schijf + "/device/" + bestand);
        while (!tekst.empty() && tekst.back() == ' ') tekst.pop_back();
        while (!tekst.empty() && tekst.front() == ' ') tekst.erase(0, 1);
        return tekst;
    };
    EXPECT_EQ(kern::model_naam(*b, kern::lees_u32_le(*b, 12)), verwacht("vendor"));
    EXPECT_EQ(kern::model_naam(*b, kern::lees_u32_le(*b, 16)), verwacht("model"));
}

}  // namespace
