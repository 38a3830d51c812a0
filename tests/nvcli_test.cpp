/*
 * Checks the outer layer of nvcli in two ways: by calling its functions for choosing a form and
 * formatting text directly, and by running the built program and comparing status, output and
 * error text. The process tests go through nvcli_met, which puts the program's path before the
 * arguments and can pass extra environment variables. They take ready-made images from the
 * fixtures, so no volume is built here. The exact texts are part of what is tested: a changed
 * blank or quote in the output makes a test fail.
 */
#include <gtest/gtest.h>

#include "hulp/hulp.hpp"
#include "vormen.hpp"
#include "weergave.hpp"

using namespace nvcli;

namespace {

std::string nvcli_pad() { return (hulp::bouwmap() / "src/bin/nvcli/nvcli").string(); }

hulp::Uitvoer nvcli_met(std::vector<std::string> args, std::vector<std::string> omgeving = {}) {
    args.insert(args.begin(), nvcli_pad());
    return hulp::voer_uit(args, omgeving);
}

}  // namespace

// The first word picks a form only together with a fitting number of arguments; everything else is
// a scan with that word as the source. So "toon a" scans a source called toon, while "toon a b" is
// the form Toon. Case counts as well: "Toon" is no form word. The list includes the program's name
// as its first element.
TEST(Grammatica, WelkeVormDraait) {
    struct Geval {
        Argumenten args;
        Vorm vorm;
    } gevallen[] = {
        {{"nvcli"}, Vorm::Gebruik},
        {{"nvcli", "img"}, Vorm::Scan},
        {{"nvcli", "toon", "a"}, Vorm::Scan},
        {{"nvcli", "toon", "a", "b"}, Vorm::Toon},
        {{"nvcli", "vrij", "a", "b"}, Vorm::Scan},
        {{"nvcli", "vrij", "E", "1", "8"}, Vorm::Vrij},
        {{"nvcli", "vernietig"}, Vorm::Scan},
        {{"nvcli", "vernietig", "3"}, Vorm::Vernietig},
        {{"nvcli", "vernietig", "3", "a", "b"}, Vorm::Vernietig},
        {{"nvcli", "verboden", "C:\\Windows"}, Vorm::Verboden},
        {{"nvcli", "Toon", "a", "b"}, Vorm::Scan},
        {{"nvcli", "diep"}, Vorm::Scan},
        {{"nvcli", "wiss", "a", "b"}, Vorm::Scan},
    };
    for (const auto& g : gevallen) EXPECT_EQ(kies_vorm(g.args), g.vorm) << g.args.size() << " " << g.args.back();
}

TEST(Weergave, TekstenEnDuur) {
    EXPECT_EQ(debug_tekst("a\"b\\c\nd\te\r"), R"("a\"b\\c\nd\te\r")");
    // The length 4 counts x, the control byte, y and 7f.
    EXPECT_EQ(debug_tekst(std::string("x\x01y\x7f", 4)), R"("x\u{1}y\u{7f}")");
    EXPECT_EQ(debug_tekst("Foto's é"), "\"Foto's é\"");
    // veilig_veld escapes control characters like debug_tekst but puts no quotes around the
    // result.
    EXPECT_EQ(veilig_veld("\x1b[2Jnaam\xc2\x9b"), "\\u{1b}[2Jnaam\\u{9b}");
    EXPECT_EQ(debug(kern::Partitie{1, 1048576, 16777216, "Gegevens", "NTFS"}),
              R"(Partitie { nr: 1, begin: 1048576, lengte: 16777216, soort: "Gegevens", bestandssysteem: "NTFS" })");
    EXPECT_EQ(debug(std::vector<kern::Partitie>{}), "[]");
    using std::chrono::nanoseconds;
    // The unit is the largest one in which the value is at least 1, and trailing zeros of the
    // fraction are dropped: 850250000 ns becomes 850.25ms. A single nanosecond above one second
    // still shows, in nine decimals.
    EXPECT_EQ(duur_tekst(nanoseconds(12'500'000'000)), "12.5s");
    EXPECT_EQ(duur_tekst(nanoseconds(3'000'000'000)), "3s");
    EXPECT_EQ(duur_tekst(nanoseconds(850'250'000)), "850.25ms");
    EXPECT_EQ(duur_tekst(nanoseconds(12'000)), "12µs");
    EXPECT_EQ(duur_tekst(nanoseconds(0)), "0ns");
    EXPECT_EQ(duur_tekst(nanoseconds(1'000'000'001)), "1.000000001s");
}

// Without arguments the usage line goes to the error stream, yet the status is 0 and the normal
// output stays empty.
TEST(Nvcli, GebruikZonderArgumenten) {
    auto uit = nvcli_met({});
    EXPECT_EQ(uit.status, 0);
    EXPECT_EQ(uit.fout, "nvcli <kopie.img|E:> [diep] [vrij] [herstel <doelmap>]\n");
    EXPECT_EQ(uit.uit, "");
}

// nr is the slot in the partition table and not the position in the list, so the GPT image goes
// from 1 to 3. An image without a table, holding just a volume, is reported as one partition with
// number 0 that begins at 0.
TEST(Nvcli, PartitieRegels) {
    auto gpt = nvcli_met({hulp::fixture("gpt.img").string()});
    EXPECT_EQ(gpt.uit.substr(0, gpt.uit.find('\n')),
              "partities: [Partitie { nr: 1, begin: 1048576, lengte: 16777216, soort: \"Gegevens\", bestandssysteem: "
              "\"NTFS\" }, Partitie { nr: 3, begin: 17825792, lengte: 25165824, soort: \"Foto's\", bestandssysteem: "
              "\"FAT32\" }]");
    auto mbr = nvcli_met({hulp::fixture("mbr.img").string()});
    EXPECT_NE(mbr.uit.find("soort: \"MBR 0x0C\", bestandssysteem: \"FAT32\""), std::string::npos);
    EXPECT_NE(mbr.uit.find("soort: \"MBR 0x07\", bestandssysteem: \"NTFS\""), std::string::npos);
    auto vol = nvcli_met({hulp::fixture("ntfs-vol.img").string()});
    EXPECT_EQ(vol.uit.substr(0, vol.uit.find('\n')),
              "partities: [Partitie { nr: 0, begin: 0, lengte: 16777216, soort: \"geheel\", bestandssysteem: \"NTFS\" }]");
}

// Each case must end with status 101 and one line of error text that names the cause; for the two
// images without a usable partition just the word "partitie" is looked for.
TEST(Nvcli, FataleFouten) {
    struct Geval {
        std::vector<std::string> args;
        std::string oorzaak;
    } gevallen[] = {
        {{"/no/such/file"}, "open: No such file or directory (os error 2)"},
        {{hulp::fixtures().string()}, "open: Is a directory (os error 21)"},
        {{"Q:"}, "open: No such file or directory (os error 2)"},
        {{hulp::fixture("leeg.img").string()}, "partitie"},
        {{hulp::fixture("kort.img").string()}, "partitie"},
    };
    hulp::TijdelijkeMap kaart;  // an empty drive map: no letter names a drive
    for (const auto& g : gevallen) {
        auto uit = nvcli_met(g.args, {"NORVI_SCHIJVEN=" + kaart.pad.string()});
        EXPECT_EQ(uit.status, 101) << g.args[0];
        EXPECT_NE(uit.fout.find("thread 'main'"), std::string::npos) << uit.fout;
        EXPECT_NE(uit.fout.find("src/bin/nvcli/"), std::string::npos) << uit.fout;
        EXPECT_NE(uit.fout.find(g.oorzaak), std::string::npos) << uit.fout;
        // One newline means that the place in the source and the cause share a single line.
        EXPECT_EQ(std::count(uit.fout.begin(), uit.fout.end(), '\n'), 1) << uit.fout;
    }
}

TEST(Nvcli, LusapparaatAlsBron) {
    if (!hulp::is_root()) GTEST_SKIP() << "losetup vraagt root";
    auto lus = hulp::voer_uit({"losetup", "-f", "--show", "-r", hulp::fixture("gpt.img").string()});
    // Even root may have no loop device at hand, for example in a container, so this skips and
    // does not fail.
    if (lus.status != 0) GTEST_SKIP() << "geen lusapparaat: " << lus.fout;
    // losetup --show prints the device's path followed by a newline, which must not end up in the
    // argument.
    std::string apparaat = lus.uit.substr(0, lus.uit.find('\n'));
    auto uit = nvcli_met({apparaat});
    // Detached before the check, so the device is released whatever the outcome.
    hulp::voer_uit({"losetup", "-d", apparaat});
    EXPECT_NE(uit.uit.find("soort: \"Gegevens\", bestandssysteem: \"NTFS\""), std::string::npos) << uit.uit << uit.fout;
}
