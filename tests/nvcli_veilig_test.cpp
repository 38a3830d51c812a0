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

TEST(NvcliVernietig, OnleesbaarAantalPassenEnGeenPaden) {
    auto uit = hulp::voer_uit({nvcli().string(), "vernietig", "abc"});
    EXPECT_EQ(uit.status, 0);
    EXPECT_EQ(uit.uit, "{\n  \"gewist\": 0,\n  \"bytes\": 0,\n  \"overgeslagen\": [],\n  \"bezet_overgeslagen\": 0,\n"
                       "  \"gewiste_ids\": [],\n  \"gecontroleerd\": 0\n}\n");
}

TEST(NvcliVerboden, DrieRedenen) {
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
