// The dispatcher and the argument convention: exact names, the rejection texts, strict readers, and
// commands that run as tasks answering from the worker pool.
#include <thread>

#include <gtest/gtest.h>

#include "desktop_hulp.hpp"
#include "lezers.hpp"
#include "toestand.hpp"
#include "verdeler.hpp"

using nlohmann::json;

TEST(Verdeler, OnbekendeNamenWordenAfgewezen) {
    proef::Programma p;
    for (const char* naam : {"Info", "INFO", "infoo", "inf", "", "start-scan", "open map", "info\n"}) {
        auto u = p.roep(naam);
        ASSERT_FALSE(u.has_value()) << naam;
        EXPECT_EQ(u.error(), std::string("Command ") + naam + " not found");
    }
    // The dispatcher itself leaves an unknown call unanswered for the shell to reject.
    norvi::Oproep oproep{"Info", {}, [](norvi::Uitslag) { ADD_FAILURE() << "answered"; }};
    EXPECT_FALSE(norvi::opdracht_verdeler(p.omgeving, oproep));
    EXPECT_TRUE(static_cast<bool>(oproep.antwoord));
}

TEST(Verdeler, InfoMetWelkeArgumentenOokMaar) {
    proef::Programma p;
    for (const char* args : {"{}", "null", "[1,2]", R"({"x":1,"x":2})", R"({"letter":5})"}) {
        auto u = p.roep("info", args);
        ASSERT_TRUE(u.has_value()) << args;
        EXPECT_EQ((*u)["versie"], "0.1.0");
    }
}

TEST(Verdeler, ArgumentFouten) {
    proef::Programma p;
    struct Geval {
        const char* naam;
        const char* args;
        const char* fout;
    };
    const Geval gevallen[] = {
        {"open_map", "{}", "invalid args `pad` for command `open_map`: command open_map missing required key pad"},
        {"open_map", "[]", "invalid args `pad` for command `open_map`: command open_map missing required key pad"},
        {"open_map", R"({"pad":null})", "invalid args `pad` for command `open_map`: invalid type: null, expected a string"},
        {"open_link", R"({"url":1})", "invalid args `url` for command `open_link`: invalid type: integer `1`, expected a string"},
        {"menu_tekst", R"({"tekst":["a"]})",
         "invalid args `tekst` for command `menu_tekst`: invalid type: sequence, expected a string"},
        {"menu_tekst", R"({"tekst":"a","tekst":"b"})", "invalid args `tekst` for command `menu_tekst`: duplicate field `tekst`"},
        {"herstart_beheerder", R"({"letter":true})",
         "invalid args `letter` for command `herstart_beheerder`: invalid type: boolean `true`, expected a string"},
        {"mappen", R"({"filter":1})", nullptr},  // takes no arguments: anything goes
    };
    for (const auto& g : gevallen) {
        auto u = p.roep(g.naam, g.args);
        if (!g.fout) {
            EXPECT_TRUE(u.has_value()) << g.naam << " " << g.args;
            continue;
        }
        ASSERT_FALSE(u.has_value()) << g.naam << " " << g.args;
        EXPECT_EQ(u.error(), g.fout);
    }
}

TEST(Lezers, GetallenStreng) {
    struct Geval {
        const char* json;
        bool goed;
        uint64_t waarde;
    };
    const Geval u32_gevallen[] = {
        {"0", true, 0},          {"4294967295", true, 4294967295u}, {"4294967296", false, 0}, {"-0", true, 0},
        {"1.0", false, 0},       {"1e2", false, 0},                 {"-5", false, 0},         {"\"5\"", false, 0},
        {"true", false, 0},
    };
    for (const auto& g : u32_gevallen) {
        auto w = norvi::zet_om<uint32_t>(json::parse(g.json));
        EXPECT_EQ(w.has_value(), g.goed) << g.json;
        if (w) {
            EXPECT_EQ(*w, g.waarde);
        }
    }
    EXPECT_EQ(norvi::zet_om<uint32_t>(json::parse("4294967296")).error(),
              "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(norvi::zet_om<uint64_t>(json::parse("18446744073709551615")).value(), 18446744073709551615ull);
}

TEST(Verdeler, TakenAntwoordenVanafDeWerkers) {
    // herstart_beheerder runs as a task: its argument error still comes back, from a worker thread.
    proef::Programma p;
    auto hoofd = std::this_thread::get_id();
    std::thread::id beantwoord_op;
    std::promise<norvi::Uitslag> belofte;
    auto args = norvi::lees_argumenten(R"({"letter":1})").value();
    norvi::verwerk_oproep(p.omgeving, norvi::Oproep{"herstart_beheerder", args, [&](norvi::Uitslag u) {
                                                        beantwoord_op = std::this_thread::get_id();
                                                        belofte.set_value(std::move(u));
                                                    }});
    auto u = belofte.get_future().get();
    EXPECT_FALSE(u.has_value());
    EXPECT_NE(beantwoord_op, hoofd);
}

TEST(Toestand, SlotsWordenEenmaalGeclaimd) {
    norvi::Toestand t;
    std::atomic<int> gewonnen{0};
    std::vector<std::thread> draden;
    for (int i = 0; i < 8; ++i)
        draden.emplace_back([&] {
            if (norvi::claim_slot(t.scan_bezig)) ++gewonnen;
        });
    for (auto& d : draden) d.join();
    EXPECT_EQ(gewonnen, 1);
    EXPECT_FALSE(t.taak_bezig);  // the slots are independent
    EXPECT_TRUE(norvi::claim_slot(t.taak_bezig));
    norvi::geef_slot_vrij(t.scan_bezig);
    EXPECT_TRUE(norvi::claim_slot(t.scan_bezig));
}

TEST(Argumenten, GeenJsonGeeftDeBeschrijving) {
    EXPECT_FALSE(norvi::lees_argumenten("{").has_value());
    auto a = norvi::lees_argumenten(R"({"a":{"b":1,"b":2},"c":[{"d":1,"d":1}]})").value();
    ASSERT_EQ(a.dubbel.size(), 2u);
    EXPECT_EQ(a.dubbel[0], (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(a.dubbel[1], (std::vector<std::string>{"c", "d"}));
}
