// The result-list queries: counts, filter conditions, orders, pages and the folder tree, driven
// through the commands as the page calls them.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop_hulp.hpp"
#include "kleine_letters.hpp"
#include "resultaten.hpp"

using nlohmann::json;
using kern::Herkomst;
using kern::Soort;
using kern::Staat;
using kern::Vondst;

namespace {

Vondst vondst(std::string naam, std::string map, uint64_t grootte, Staat staat = Staat::Goed,
              Herkomst herkomst = Herkomst::Snel) {
    Vondst v;
    v.naam = std::move(naam);
    v.map = std::move(map);
    auto punt = v.naam.rfind('.');
    v.ext = punt == std::string::npos ? "" : v.naam.substr(punt + 1);
    v.soort = kern::soort_van(v.ext);
    v.grootte = grootte;
    v.staat = staat;
    v.herkomst = herkomst;
    return v;
}

struct Lijst : proef::Programma {
    void vul(std::vector<Vondst> lijst) {
        uint32_t id = 0;
        for (auto& v : lijst) v.id = ++id;
        omgeving.toestand->vondsten.zet(std::move(lijst));
    }
    json vraag(const std::string& naam, const std::string& args) {
        auto u = roep(naam, args);
        EXPECT_TRUE(u.has_value()) << (u ? "" : u.error());
        return u.value_or(json());
    }
    std::vector<std::string> namen(const std::string& filter) {
        std::vector<std::string> uit;
        auto antwoord = vraag("resultaten", R"({"filter":)" + filter + "}");
        for (const auto& rij : antwoord["items"]) uit.push_back(rij["naam"]);
        return uit;
    }
};

}  // namespace

TEST(Resultaten, LegeLijst) {
    Lijst p;
    EXPECT_EQ(p.vraag("resultaten", R"({"filter":{}})").dump(),
              R"({"alles":0,"grootte":0,"items":[],"staten":{},"tellingen":{},"totaal":0})");
    EXPECT_EQ(p.vraag("alle_ids", R"({"filter":{}})"), json::array());
    EXPECT_EQ(p.vraag("mappen", "{}"), json::array());
}

TEST(Resultaten, TellingenZonderSoortEnStatenZonderFilter) {
    Lijst p;
    p.vul({vondst("a.jpg", "\\f", 10), vondst("b.jpg", "\\f", 20, Staat::Deels), vondst("c.png", "\\f", 30),
           vondst("d.mp4", "\\v", 100, Staat::Overschreven), vondst("e.mov", "\\v", 200)});
    auto a = p.vraag("resultaten", R"({"filter":{"soort":"video"}})");
    EXPECT_EQ(a["alles"], 5);
    EXPECT_EQ(a["totaal"], 2);
    EXPECT_EQ(a["grootte"], 300);
    EXPECT_EQ(a["tellingen"].dump(), R"({"alle":[5,360],"foto":[3,60],"video":[2,300]})");
    EXPECT_EQ(a["staten"].dump(), R"({"deels":1,"goed":3,"overschreven":1})");
    EXPECT_EQ(a["items"].size(), 2u);
    // Keys of a row in byte order, with the words of the enumerations.
    EXPECT_EQ(a["items"][0].dump(),
              R"({"ext":"mov","gewijzigd":0,"grootte":200,"herkomst":"snel","id":5,"intact":0,"map":"\\v","naam":"e.mov","opm":"","soort":"video","staat":"goed"})");

    // An empty state list matches nothing; the states of the whole list are still counted.
    auto leeg = p.vraag("resultaten", R"({"filter":{"staten":[]}})");
    EXPECT_EQ(leeg["totaal"], 0);
    EXPECT_EQ(leeg["tellingen"], json::object());
    EXPECT_EQ(leeg["staten"]["goed"], 3);
}

TEST(Resultaten, Voorwaarden) {
    Lijst p;
    p.vul({vondst("Vakantie.JPG", "\\Foto", 5), vondst("b.jpg", "\\Fotoboek", 50),
           vondst("c.jpg", "\\Foto\\2019", 500, Staat::Onbekend, Herkomst::Diep), vondst("rapport.pdf", "\\Werk", 5000),
           vondst("Ölbild.png", "\\Kunst", 7)});
    struct Geval {
        const char* filter;
        std::vector<std::string> namen;  // in the default order: state, then larger first
    };
    const Geval gevallen[] = {
        {R"({})", {"rapport.pdf", "b.jpg", "Ölbild.png", "Vakantie.JPG", "c.jpg"}},
        {R"({"map":"\\Foto"})", {"Vakantie.JPG", "c.jpg"}},
        {R"({"map":"Foto\\"})", {"Vakantie.JPG", "c.jpg"}},           // folders compared as mappen counts them
        {R"({"map":"\\\\Foto\\\\2019"})", {"c.jpg"}},                 // doubled separators
        {R"({"map":""})", {"rapport.pdf", "b.jpg", "Ölbild.png", "Vakantie.JPG", "c.jpg"}},
        {R"({"soort":"Foto"})", {}},                                  // words are case-sensitive
        {R"({"soort":"alle","herkomst":"diep"})", {"c.jpg"}},
        {R"({"herkomst":"nergens"})", {}},
        {R"({"staten":["onbekend","raar"]})", {"c.jpg"}},
        {R"({"min_grootte":50})", {"rapport.pdf", "b.jpg", "c.jpg"}},
        {R"({"zoek":"VAKANTIE"})", {"Vakantie.JPG"}},                 // both sides lower-cased
        {R"({"zoek":"ölb"})", {"Ölbild.png"}},                       // beyond ASCII, through ICU
        {R"({"zoek":"werk"})", {"rapport.pdf"}},                      // found in the folder name
        {R"({"zoek":"2019"})", {"c.jpg"}},
        {R"({"zoek":"\ufffd"})", {}},
        {R"({"zoek":""})", {"rapport.pdf", "b.jpg", "Ölbild.png", "Vakantie.JPG", "c.jpg"}},
    };
    for (const auto& g : gevallen) EXPECT_EQ(p.namen(g.filter), g.namen) << g.filter;
    EXPECT_EQ(p.vraag("alle_ids", R"({"filter":{"map":"\\Foto","sorteer":"naam","af":true,"aantal":0}})"),
              json::array({1, 3}));
}

TEST(Resultaten, OrdesZijnStabielEnAfKeertAllesOm) {
    Lijst p;
    p.vul({vondst("b.jpg", "\\z", 10), vondst("A.jpg", "\\y", 10), vondst("a.jpg", "\\y", 30, Staat::Deels),
           vondst("c.doc", "\\a", 10)});
    struct Geval {
        const char* filter;
        std::vector<std::string> namen;
    };
    const Geval gevallen[] = {
        {R"({"sorteer":"naam"})", {"A.jpg", "a.jpg", "b.jpg", "c.doc"}},
        {R"({"sorteer":"naam","af":true})", {"c.doc", "b.jpg", "a.jpg", "A.jpg"}},
        {R"({})", {"b.jpg", "A.jpg", "c.doc", "a.jpg"}},                   // equal state and size: list order
        {R"({"af":true})", {"a.jpg", "c.doc", "A.jpg", "b.jpg"}},
        {R"({"sorteer":"onbekend"})", {"b.jpg", "A.jpg", "c.doc", "a.jpg"}},
        {R"({"sorteer":"map"})", {"c.doc", "A.jpg", "a.jpg", "b.jpg"}},
        {R"({"sorteer":"soort"})", {"c.doc", "b.jpg", "A.jpg", "a.jpg"}},
        {R"({"sorteer":"grootte"})", {"b.jpg", "A.jpg", "c.doc", "a.jpg"}},
    };
    for (const auto& g : gevallen) EXPECT_EQ(p.namen(g.filter), g.namen) << g.filter;
}

TEST(Resultaten, BladzijdenOverEenGroteLijst) {
    // Pages cut from a selection must be the same as cuts of the fully sorted list, at every depth
    // and in both directions.
    Lijst p;
    std::vector<Vondst> lijst;
    for (int i = 0; i < 1000; ++i)
        lijst.push_back(vondst("n" + std::to_string((i * 7919) % 97) + ".jpg", "\\m", static_cast<uint64_t>(i % 13),
                               static_cast<Staat>(i % 4)));
    p.vul(lijst);
    for (const char* sorteer : {"naam", "staat", "grootte"})
        for (bool af : {false, true}) {
            std::string basis = std::string(R"({"sorteer":")") + sorteer + R"(","af":)" + (af ? "true" : "false");
            auto heel = p.vraag("resultaten", R"({"filter":)" + basis + R"(,"aantal":5000}})")["items"];
            ASSERT_EQ(heel.size(), 1000u);
            for (size_t van : {0u, 1u, 333u, 990u}) {
                auto blad = p.vraag("resultaten", R"({"filter":)" + basis + ",\"van\":" + std::to_string(van) +
                                                      R"(,"aantal":25}})")["items"];
                ASSERT_EQ(blad.size(), std::min<size_t>(25, 1000 - van));
                for (size_t j = 0; j < blad.size(); ++j) EXPECT_EQ(blad[j]["id"], heel[van + j]["id"]) << basis << van;
            }
        }
    auto voorbij = p.vraag("resultaten", R"({"filter":{"van":18446744073709551615,"aantal":18446744073709551615}})");
    EXPECT_EQ(voorbij["items"], json::array());
    EXPECT_EQ(voorbij["totaal"], 1000);
    EXPECT_EQ(p.vraag("resultaten", R"({"filter":{"aantal":0}})")["items"], json::array());
    EXPECT_EQ(p.vraag("resultaten", R"({"filter":{}})")["items"].size(), 200u);
}

TEST(Resultaten, FilterFouten) {
    Lijst p;
    struct Geval {
        const char* args;
        const char* fout;
    };
    const Geval gevallen[] = {
        {R"({})", "invalid args `filter` for command `resultaten`: command resultaten missing required key filter"},
        {R"({"filter":null})", "invalid args `filter` for command `resultaten`: invalid type: null, expected struct Filter"},
        {R"({"filter":[1]})", "invalid args `filter` for command `resultaten`: invalid type: sequence, expected struct Filter"},
        {R"({"filter":{"van":-1}})",
         "invalid args `filter` for command `resultaten`: invalid value: integer `-1`, expected u64 for field `van` of struct Filter"},
        {R"({"filter":{"aantal":1.5}})",
         "invalid args `filter` for command `resultaten`: invalid type: floating point `1.5`, expected u64 for field `aantal` of struct Filter"},
        {R"({"filter":{"min_grootte":18446744073709551616}})",
         "invalid args `filter` for command `resultaten`: invalid type: floating point `1.8446744073709552e+19`, expected u64 for field `min_grootte` of struct Filter"},
        {R"({"filter":{"staten":["goed",1]}})",
         "invalid args `filter` for command `resultaten`: invalid type: integer `1`, expected a string for field `staten` of struct Filter"},
        {R"({"filter":{"af":"ja"}})",
         "invalid args `filter` for command `resultaten`: invalid type: string \"ja\", expected a boolean for field `af` of struct Filter"},
        {R"({"filter":{"van":1,"van":2}})",
         "invalid args `filter` for command `resultaten`: duplicate field `van` of struct Filter"},
        {R"({"filter":{},"filter":{}})", "invalid args `filter` for command `resultaten`: duplicate field `filter`"},
    };
    for (const auto& g : gevallen) {
        auto u = p.roep("resultaten", g.args);
        ASSERT_FALSE(u.has_value()) << g.args;
        EXPECT_EQ(u.error(), g.fout);
    }
    // Unknown members are ignored, and so is a duplicate of one.
    EXPECT_TRUE(p.roep("alle_ids", R"({"filter":{"x":1,"x":2}})").has_value());
    auto u = p.roep("alle_ids", R"({"filter":7})");
    ASSERT_FALSE(u.has_value());
    EXPECT_EQ(u.error(), "invalid args `filter` for command `alle_ids`: invalid type: integer `7`, expected struct Filter");
}

TEST(Mappen, TeltMapEnAllesDaaronderGenormaliseerd) {
    Lijst p;
    p.vul({vondst("a", "\\Foto\\2019", 1), vondst("b", "Foto\\\\2019\\", 1), vondst("c", "\\Foto", 1), vondst("d", "", 1),
           vondst("e", "\\Fotoboek", 1)});
    EXPECT_EQ(p.vraag("mappen", "{}").dump(), R"([["\\Foto",3],["\\Foto\\2019",2],["\\Fotoboek",1]])");
    // The tree's folder lists exactly what the tree counts.
    EXPECT_EQ(p.vraag("resultaten", R"({"filter":{"map":"\\Foto\\2019"}})")["totaal"], 2);
}

TEST(Mappen, HoogstensDrieduizendDeEersteNaarBytes) {
    Lijst p;
    std::vector<Vondst> lijst;
    // Inserted from the largest down, so the bound has to give up paths it already kept.
    for (int i = 3500; i-- > 0;) lijst.push_back(vondst("x", "\\m" + std::to_string(10000 + i) + "\\sub", 1));
    p.vul(lijst);
    auto a = p.vraag("mappen", "{}");
    ASSERT_EQ(a.size(), 3000u);
    EXPECT_EQ(a[0].dump(), R"(["\\m10000",1])");
    EXPECT_EQ(a[1].dump(), R"(["\\m10000\\sub",1])");
    EXPECT_EQ(a[2999].dump(), R"(["\\m11499\\sub",1])");
}

TEST(KleineLetters, UnicodeDoorIcu) {
    EXPECT_EQ(norvi::kleine_letters("ABC.Jpg"), "abc.jpg");
    EXPECT_EQ(norvi::kleine_letters("ÄÖÜ ΣΑΣ İ"), "äöü σας i̇");
    EXPECT_EQ(norvi::kleine_letters(std::string("A\xff" "B")), "a\xff" "b");  // ill-formed bytes pass unchanged
}
