// nvcli's "vernietig" and "verboden" modes: their exact output.
#include <filesystem>

#include <gtest/gtest.h>

#include "hulp/hulp.hpp"

namespace fs = std::filesystem;

namespace {

fs::path nvcli() { return hulp::bouwmap() / "src" / "bin" / "nvcli" / "nvcli"; }

}  // namespace

TEST(NvcliVernietig, BestandEnMapMetJsonVerslag) {
    hulp::TijdelijkeMap map;
    hulp::schrijf_bestand(map / "a.txt", std::vector<uint8_t>(100, 1));
    fs::create_directories(map / "map" / "sub");
    hulp::schrijf_bestand(map / "map" / "sub" / "b.bin", std::vector<uint8_t>(5000, 2));
    auto uit = hulp::voer_uit({nvcli().string(), "vernietig", "3", (map / "a.txt").string(), (map / "map/").string(),
                               (map / "weg").string(), "C:\\Windows"});
    EXPECT_EQ(uit.status, 0) << uit.fout;
    EXPECT_EQ(uit.uit, "{\n"
                       "  \"gewist\": 2,\n"
                       "  \"bytes\": 12288,\n"
                       "  \"overgeslagen\": [\n"
                       "    [\n"
                       "      \"" + (map / "weg").string() + "\",\n"
                       "      \"Bestaat niet (meer).\"\n"
                       "    ],\n"
                       "    [\n"
                       "      \"C:\\\\Windows\",\n"
                       "      \"Systeembestanden van Windows of programma's worden niet vernietigd.\"\n"
                       "    ]\n"
                       "  ],\n"
                       "  \"bezet_overgeslagen\": 0,\n"
                       "  \"gewiste_ids\": [],\n"
                       "  \"gecontroleerd\": 2\n"
                       "}\n");
    EXPECT_EQ(uit.fout.rfind("… " + (map / "a.txt").string() + "\n… " + (map / "map/").string() + "\n", 0), 0u) << uit.fout;
    EXPECT_FALSE(fs::exists(map / "a.txt"));
    EXPECT_FALSE(fs::exists(map / "map"));
}

TEST(NvcliVernietig, NamenUitDeMapAlsInDeLijst) {
    // A name that would clear and colour the terminal, or turn the line around, is shown with its escapes.
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "map");
    hulp::schrijf_bestand(map / "map" / "a\x1b[2J\x1b[31mb\x07\u202Etxt.exe", std::vector<uint8_t>(10, 1));
    auto uit = hulp::voer_uit({nvcli().string(), "vernietig", "1", (map / "map").string()});
    EXPECT_EQ(uit.status, 0) << uit.fout;
    EXPECT_EQ(uit.fout, "… " + (map / "map").string() + "\n… " + (map / "map").string() +
                            "/a\\u{1b}[2J\\u{1b}[31mb\\u{7}\\u{202e}txt.exe\n");
    EXPECT_FALSE(fs::exists(map / "map"));
}

TEST(NvcliVernietig, GeenWegOmBeschermdeMappenHeen) {
    // /var holds the system's own data: a folder made there stands for what may never be destroyed.
    char sjabloon[] = "/var/tmp/norvi-beschermd-XXXXXX";
    ASSERT_NE(mkdtemp(sjabloon), nullptr);
    const fs::path beschermd = sjabloon;
    fs::create_directories(beschermd / "sub");
    hulp::schrijf_bestand(beschermd / "x", std::vector<uint8_t>(10, 1));
    hulp::schrijf_bestand(beschermd / "sub" / "y", std::vector<uint8_t>(10, 2));
    hulp::TijdelijkeMap map;
    fs::create_directory_symlink(beschermd, map / "lnk");
    auto uit = hulp::voer_uit({nvcli().string(), "vernietig", "1", "/" + (beschermd / "x").string(), (map / "lnk/").string()});
    const auto x = hulp::lees_bestand(beschermd / "x"), y = hulp::lees_bestand(beschermd / "sub" / "y");
    fs::remove_all(beschermd);
    EXPECT_EQ(x, std::vector<uint8_t>(10, 1));
    EXPECT_EQ(y, std::vector<uint8_t>(10, 2));
    EXPECT_EQ(uit.status, 0) << uit.fout;
    EXPECT_EQ(uit.fout, "") << "niets is begonnen";
    EXPECT_NE(uit.uit.find("\"gewist\": 0,"), std::string::npos) << uit.uit;

    fs::create_directory_symlink("/usr", map / "naar-usr");
    const std::string reden = "Systeembestanden van Windows of programma's worden niet vernietigd.";
    auto verboden = hulp::voer_uit({nvcli().string(), "verboden", (map / "naar-usr/").string(), "//usr/lib/x"});
    EXPECT_EQ(verboden.uit, (map / "naar-usr/").string() + " => Some(\"" + reden + "\")\n//usr/lib/x => Some(\"" + reden + "\")\n");
}

TEST(NvcliVernietig, OnleesbaarAantalPassenEnGeenPaden) {
    auto uit = hulp::voer_uit({nvcli().string(), "vernietig", "abc"});
    EXPECT_EQ(uit.status, 0);
    EXPECT_EQ(uit.uit, "{\n  \"gewist\": 0,\n  \"bytes\": 0,\n  \"overgeslagen\": [],\n  \"bezet_overgeslagen\": 0,\n"
                       "  \"gewiste_ids\": [],\n  \"gecontroleerd\": 0\n}\n");
}

TEST(NvcliVerboden, DrieRedenen) {
    hulp::TijdelijkeMap werk;
    hulp::InMap in_werk(werk.pad);
    auto uit = hulp::voer_uit({nvcli().string(), "verboden", "C:\\Windows\\x", "D:\\", "C:\\Users\\Jan", "E:\\foto.jpg"},
                              {"USERPROFILE=C:\\Users\\Jan"});
    EXPECT_EQ(uit.status, 0);
    EXPECT_EQ(uit.uit,
              "C:\\Windows\\x => Some(\"Systeembestanden van Windows of programma's worden niet vernietigd.\")\n"
              "D:\\ => Some(\"Een hele schijf kan je hier niet vernietigen; gebruik \\\"Vrije ruimte wissen\\\" of "
              "formatteer de schijf.\")\n"
              "C:\\Users\\Jan => Some(\"Een volledige gebruikersmap kan je niet in één keer vernietigen; kies de mappen "
              "erin.\")\n"
              "E:\\foto.jpg => None\n");
}
