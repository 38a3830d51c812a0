// The start screen's queries over a drive map of image files: drives, disks with their letters,
// and the partitions of a disk or a chosen image copy.
#include <sys/stat.h>

#include <filesystem>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop_hulp.hpp"
#include "hulp/hulp.hpp"
#include "kern/bron.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Disk 0 an MBR image, disk 1 a GPT image that also backs drives E: and F:, disk 3 a FIFO (a
// reader without a medium: it cannot be opened as a disk).
struct Kaart : ::testing::Test, proef::Programma {
    // Must stay the first member: the image paths below are built from it, and since members are
    // destroyed in reverse order, map goes before the folder it points into.
    hulp::TijdelijkeMap tmp;
    std::unique_ptr<hulp::Omgeving> map;
    fs::path mbr = tmp / "mbr.img", gpt = tmp / "gpt.img";

    void SetUp() override {
        fs::copy_file(hulp::fixture("mbr.img"), mbr);
        fs::copy_file(hulp::fixture("gpt.img"), gpt);
        auto kaart = tmp / "kaart";
        fs::create_directories(kaart);
        fs::create_directories(tmp / "wortel");
        // The link names are what the program looks up: PhysicalDriveN is a disk, "e:" the root
        // folder of a drive and "e::" the device behind it. Number 2 is left out, so the numbering
        // has a gap.
        fs::create_symlink(mbr, kaart / "PhysicalDrive0");
        fs::create_symlink(gpt, kaart / "PhysicalDrive1");
        ASSERT_EQ(::mkfifo((tmp / "pijp").c_str(), 0600), 0);
        fs::create_symlink(tmp / "pijp", kaart / "PhysicalDrive3");
        fs::create_directory_symlink(tmp / "wortel", kaart / "e:");
        fs::create_symlink(gpt, kaart / "e::");
        fs::create_directory_symlink(tmp / "wortel", kaart / "f:");
        fs::create_symlink(gpt, kaart / "f::");
        map = std::make_unique<hulp::Omgeving>("NORVI_SCHIJVEN", kaart.c_str());
    }
    // For queries that must succeed. A refusal is recorded as a test failure with its error text,
    // and the caller gets a null JSON value.
    json vraag(const std::string& naam, const std::string& args = "{}") {
        auto u = roep(naam, args);
        EXPECT_TRUE(u.has_value()) << (u ? "" : u.error());
        return u.value_or(json());
    }
};

}  // namespace

TEST_F(Kaart, ToestellenMetHunLetters) {
    auto lijst = vraag("toestellen");
    // Three disks are linked but two are listed: the FIFO behind PhysicalDrive3 drops out.
    ASSERT_EQ(lijst.size(), 2u) << lijst.dump();
    // Comparing whole dumps works because nlohmann::json keeps object keys in alphabetical order.
    // The doubled braces are fmt's escape for single ones.
    EXPECT_EQ(lijst[0].dump(), fmt::format(R"({{"grootte":{},"letters":"","naam":"Schijf 0","nr":0}})", fs::file_size(mbr)));
    EXPECT_EQ(lijst[1].dump(),
              fmt::format(R"({{"grootte":{},"letters":"E: F:","naam":"Schijf 1","nr":1}})", fs::file_size(gpt)));
}

TEST_F(Kaart, SchijvenMetGesorteerdeSleutels) {
    auto lijst = vraag("schijven");
    ASSERT_EQ(lijst.size(), 2u) << lijst.dump();
    // The links are named in lower case, yet the letters come back as capitals.
    EXPECT_EQ(lijst[0]["letter"], "E");
    EXPECT_EQ(lijst[1]["letter"], "F");
    std::vector<std::string> sleutels;
    for (auto& [k, w] : lijst[0].items()) sleutels.push_back(k);
    EXPECT_EQ(sleutels, (std::vector<std::string>{"bestandssysteem", "label", "letter", "soort", "systeem", "totaal",
                                                  "verwisselbaar", "vrij"}));
    EXPECT_TRUE(lijst[0].dump().starts_with(R"({"bestandssysteem":)"));
}

TEST_F(Kaart, PartitiesVanToestelEnKopie) {
    auto schijf = vraag("partities_toestel", R"({"nr":0})");
    EXPECT_EQ(schijf["lengte"], fs::file_size(mbr));
    ASSERT_GE(schijf["partities"].size(), 2u);
    // Partition numbers start at 1 here, so index 1 holds number 2.
    EXPECT_EQ(schijf["partities"][1]["nr"], 2);
    EXPECT_EQ(schijf["partities"][1]["bestandssysteem"], "NTFS");
    EXPECT_TRUE(schijf["partities"][0].dump().starts_with(R"({"begin":)"));
    // The same image must give an equal answer whether it is reached by disk number or by path.
    EXPECT_EQ(vraag("partities_kopie", fmt::format(R"({{"pad":"{}"}})", mbr.string())), schijf);

    auto vhd = vraag("partities_kopie", fmt::format(R"({{"pad":"{}"}})", hulp::fixture("vast.vhd").string()));
    // A fixed VHD is the raw disk followed by a 512-byte footer, which does not count as disk
    // space: a file of 10486272 bytes would give a length of 10485760.
    EXPECT_EQ(vhd["lengte"], fs::file_size(hulp::fixture("vast.vhd")) - 512);
    auto geheel = vraag("partities_kopie", fmt::format(R"({{"pad":"{}"}})", hulp::fixture("ntfs-vol.img").string()));
    // An image that is a bare volume, with no partition table, is still offered as one entry,
    // marked "geheel".
    ASSERT_EQ(geheel["partities"].size(), 1u);
    EXPECT_EQ(geheel["partities"][0]["soort"], "geheel");
}

TEST_F(Kaart, Weigeringen) {
    // The link leads to an image that opens well by its own path, so the refusal below can only
    // come from the link itself.
    fs::create_symlink(mbr, tmp / "link.img");
    // Each case pairs a path with the system error it must give. The FIFO matters most: a plain
    // open for reading would wait until some writer turned up, and here none does.
    for (auto [pad, tekst] : std::vector<std::pair<fs::path, std::string>>{
             {tmp / "weg.img", "No such file or directory (os error 2)"},
             {tmp / "link.img", "Too many levels of symbolic links (os error 40)"},  // a link is not followed
             {tmp / "pijp", "No such device (os error 19)"},                         // never a hung worker
             {tmp / "kaart", "Is a directory (os error 21)"}}) {
        auto u = roep("partities_kopie", fmt::format(R"({{"pad":"{}"}})", pad.string()));
        // Has to stop the test on success, since error() may only be read when there is no value.
        ASSERT_FALSE(u.has_value()) << pad;
        EXPECT_EQ(u.error(), "Kan de kopie niet openen: " + tekst);
    }
    // No link in the map has number 7, so the answer is the access message for ENOENT.
    auto geen = roep("partities_toestel", R"({"nr":7})");
    ASSERT_FALSE(geen.has_value());
    EXPECT_EQ(geen.error(), kern::toegang_melding(platform::fout_van_code(ENOENT)));
    // A negative number is refused as a bad argument, not reported as a disk that does not exist;
    // a missing pad is treated likewise. Only the start of these messages is fixed here.
    EXPECT_TRUE(roep("partities_toestel", R"({"nr":-1})").error().starts_with("invalid args `nr` for command `partities_toestel`"));
    EXPECT_TRUE(roep("partities_kopie", R"({})").error().starts_with("invalid args `pad` for command `partities_kopie`"));
}
