// Start-up words: the values after "--vernietig", StartInfo from the command line, the title step and
// the hand-over of a second start.
#include <gtest/gtest.h>

#include "desktop_hulp.hpp"
#include "hulp/hulp.hpp"
#include "start.hpp"

using nlohmann::json;
using Lijst = std::vector<std::string>;

TEST(VernietigArgumenten, Gevallen) {
    struct Geval {
        Lijst args;
        Lijst paden;
    };
    const Geval gevallen[] = {
        {{"p"}, {}},
        {{"p", "--vernietig", "/a", "--vernietig", "/b"}, {"/a", "/b"}},
        {{"p", "--vernietig", "--vernietig", "/a"}, {"--vernietig"}},
        {{"p", "--vernietig"}, {}},
        {{"p", "/x", "--vernietig", "--kopie", "--vernietig"}, {"--kopie"}},
        {{"--vernietig", "/eerste"}, {"/eerste"}},
        {{"p", "--Vernietig", "/a"}, {}},
    };
    for (const auto& g : gevallen) EXPECT_EQ(norvi::vernietig_argumenten(g.args), g.paden);
}

TEST(Info, StartRegels) {
    hulp::TijdelijkeMap tmp;
    const std::string bestand = (tmp / "kopie.img").string();
    hulp::schrijf_bestand(bestand, {1, 2, 3});
    const std::string map = tmp.pad.string();
    struct Geval {
        Lijst args;
        json kopie, schijf, vernietig;
    };
    const Geval gevallen[] = {
        {{"p"}, nullptr, nullptr, json::array()},
        {{"p", bestand}, bestand, nullptr, json::array()},
        {{"p", map}, nullptr, nullptr, json::array()},
        {{"p", "/bestaat/niet.img"}, nullptr, nullptr, json::array()},
        {{"p", bestand, "--kopie"}, nullptr, nullptr, json::array()},
        {{"p", "--kopie", "k.img", "--kopie", "l.img"}, "k.img", nullptr, json::array()},
        {{"p", "--vernietig", bestand}, nullptr, nullptr, json::array({bestand})},
        {{"p", "--schijf", "e:", "--schijf", "f"}, nullptr, "e:", json::array()},
        {{"p", "--schijf"}, nullptr, nullptr, json::array()},
    };
    for (const auto& g : gevallen) {
        auto info = norvi::start_info(g.args, false);
        EXPECT_EQ(info["start_kopie"], g.kopie) << json(g.args);
        EXPECT_EQ(info["start_schijf"], g.schijf) << json(g.args);
        EXPECT_EQ(info["start_vernietig"], g.vernietig) << json(g.args);
    }
    auto info = norvi::start_info({"p"}, true);
    EXPECT_EQ(info["soorten"],
              "JPG, PNG, GIF, BMP, WEBP, TIFF, RAW (CR2/CR3/NEF/ARW/DNG), HEIC, PSD/PSB, PDF, AI, EPS, DOCX, XLSX, PPTX, "
              "ODT, IDML, ZIP, EPUB, DOC, XLS, PPT, MSG, 7Z, MP4, MOV, M4A, 3GP, MKV, WEBM, AVI, WAV, MP3");
    EXPECT_EQ(info.dump().substr(0, 40), R"({"beheerder":true,"soorten":"JPG, PNG, G)");
    EXPECT_EQ(info["versie"], "0.1.0");
}

TEST(Info, AlsOpdrachtMetHetEchteBeheerderAntwoord) {
    proef::Programma p({"/usr/bin/norvi_salv", "--schijf", "e"});
    auto u = p.roep("info");
    ASSERT_TRUE(u.has_value());
    EXPECT_EQ((*u)["beheerder"], hulp::is_root());
    EXPECT_EQ((*u)["start_schijf"], "e");
}

TEST(ZetTitel, ProductEnVersieEnEenWeigeringIsGeenFout) {
    proef::NepVenster venster;
    EXPECT_TRUE(norvi::zet_titel(venster));
    EXPECT_EQ(venster.titels, Lijst{"NorviSalv 0.1.0"});
    // A window that refuses the title does not turn the start-up step into a failure.
    proef::NepVenster weigert;
    weigert.hoofdvenster = false;
    EXPECT_TRUE(norvi::zet_titel(weigert));
    EXPECT_TRUE(weigert.titels.empty());
}

TEST(TweedeStart, PadenInVolgordeEnAbsoluut) {
    proef::NepVenster venster;
    norvi::tweede_start(venster, {"/usr/bin/norvi_salv", "--vernietig", "/a/eerste", "--vernietig", "tweede", "--vernietig", ""},
                        "/werk");
    ASSERT_EQ(venster.gebeurtenissen.size(), 1u);
    EXPECT_EQ(venster.gebeurtenissen[0].first, "vernietig_paden");
    EXPECT_EQ(venster.gebeurtenissen[0].second, json::array({"/a/eerste", "/werk/tweede", ""}));
    EXPECT_EQ(venster.focus, 1);

    // No paths: no event, but the window still comes forward.
    norvi::tweede_start(venster, {"/usr/bin/norvi_salv"}, "/werk");
    EXPECT_EQ(venster.gebeurtenissen.size(), 1u);
    EXPECT_EQ(venster.focus, 2);
}
