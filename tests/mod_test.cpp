/*
 * Checks how a file is classified by its extension, its name and its first bytes, and how the enum
 * values turn into words and back. Each test walks its own inputs and shares no state with the
 * others. The checks are EXPECTs, so one failing row does not hide the rows after it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kern/mod.hpp"

using namespace kern;

// The lookup is case-sensitive: "JPG" is Overig, so callers need the lower-case form that
// extensie_van returns. "afdesign" matches and "afdesigns" does not, so a longer word is not cut
// to fit.
TEST(SoortVan, TabelEnRanden) {
    struct Geval {
        const char* ext;
        Soort soort;
    } gevallen[] = {
        {"jpg", Soort::Foto},     {"JPG", Soort::Overig},     {"", Soort::Overig},         {"a", Soort::Overig},
        {"heic", Soort::Foto},    {"mp3", Soort::Muziek},     {"mpg", Soort::Video},       {"md", Soort::Document},
        {"7z", Soort::Archief},   {"xd", Soort::Ontwerp},     {"pages", Soort::Document},  {"blend", Soort::Ontwerp},
        {"sketch", Soort::Ontwerp}, {"numbers", Soort::Document}, {"afphoto", Soort::Ontwerp}, {"afdesign", Soort::Ontwerp},
        {"afdesigns", Soort::Overig}, {"exe", Soort::Overig}, {"m2ts", Soort::Video},      {"opus", Soort::Muziek},
        {"pef", Soort::Foto},     {"orf", Soort::Foto},
    };
    for (const auto& g : gevallen) EXPECT_EQ(soort_van(g.ext), g.soort) << g.ext;
}

// The last dot counts, a leading dot starts no extension, and eight characters is the limit:
// "x.abcdefgh" keeps its extension, one letter more gives "". Only ASCII is lowered, so the two
// bytes of the Ä stay while B becomes b. That literal is split because B would otherwise be read
// as part of the hex escape.
TEST(ExtensieVan, TabelEnRanden) {
    const std::pair<const char*, const char*> gevallen[] = {
        {"foto.JPG", "jpg"},     {"a.b.Tar", "tar"},          {".profiel", ""},         {"geen_punt", ""},
        {"eind.", ""},           {"x.abcdefgh", "abcdefgh"},  {"x.abcdefghi", ""},      {"x.\xC3\x84" "B", "\xC3\x84" "b"},
        {"x.a", "a"},
    };
    for (const auto& [naam, ext] : gevallen) EXPECT_EQ(extensie_van(naam), ext) << naam;
}

// Expected result: 1 when the bytes fit the extension, 0 when they do not or are too few, 2 when
// no verdict is given. For mp3, 0xFB passes and 0x1B fails after 0xFF; they differ only in the top
// three bits.
TEST(BeginPastBijSoort, TabelEnRanden) {
    using B = std::vector<uint8_t>;
    auto tekst = [](std::string_view s) { return B(s.begin(), s.end()); };
    // The type word fills bytes 4 to 7, so the row with seven bytes of mp4 must give 0 and the
    // full eight give 1.
    B mp4{0, 0, 0, 0x18, 'f', 't', 'y', 'p'};
    B mov{0, 0, 0, 0x08, 'w', 'i', 'd', 'e'};
    struct Geval {
        const char* ext;
        B kop;
        uint8_t uit;
    } gevallen[] = {
        {"jpg", {0xFF, 0xD8}, 0},
        {"jpg", {0xFF, 0xD8, 0xFF}, 1},
        {"jfif", {0xFF, 0xD8, 0xFF, 0xE0}, 1},
        {"txt", {1, 2, 3}, 2},
        {"heif", {1, 2, 3, 4}, 2},
        {"mp3", {0xFF, 0xFB}, 1},
        {"mp3", {0xFF, 0x1B}, 0},
        {"mp3", {0x49, 0x44, 0x33, 3}, 1},
        {"mp3", {0x49, 0x44}, 0},
        {"mp4", B(mp4.begin(), mp4.begin() + 7), 0},
        {"mp4", mp4, 1},
        {"mov", mov, 1},
        {"ai", tekst("%!PS-Adobe"), 1},
        {"ai", tekst("%PDF-1.4"), 1},
        {"eps", {0xC5, 0xD0, 0xD3, 0xC6}, 1},
        {"docx", tekst("PK"), 1},
        {"doc", tekst("PK\3\4"), 0},
        {"tif", {0x4D, 0x4D, 0x00, 0x2A}, 1},
        {"exe", tekst("MZ"), 1},
        {"webm", {0x1A, 0x45, 0xDF, 0xA3}, 1},
        {"xlsm", tekst("PK"), 2},
        {"abcdefgh", tekst("PK"), 2},
    };
    for (const auto& g : gevallen) EXPECT_EQ(begin_past_bij_soort(g.ext, g.kop), g.uit) << g.ext;
}

TEST(Woorden, HeenEnTerug) {
    // The bounds here are written out by hand: a value added to an enum is tested only when its
    // bound goes up too.
    for (uint8_t i = 0; i < 4; ++i) EXPECT_EQ(staat_uit_woord(woord(static_cast<Staat>(i))), static_cast<Staat>(i));
    for (uint8_t i = 0; i < 5; ++i)
        EXPECT_EQ(herkomst_uit_woord(woord(static_cast<Herkomst>(i))), static_cast<Herkomst>(i));
    for (uint8_t i = 0; i < 7; ++i) EXPECT_EQ(soort_uit_woord(woord(static_cast<Soort>(i))), static_cast<Soort>(i));
    EXPECT_EQ(naam_van(Staat::Overschreven), "Overschreven");
    EXPECT_EQ(naam_van(Herkomst::Prullenbak), "Prullenbak");
    // Words are matched by exact case; the capitalised form belongs to naam_van.
    EXPECT_FALSE(staat_uit_woord("Goed"));
}
