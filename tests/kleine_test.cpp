// The small commands against stand-ins: pkexec that refuses or starts, xdg-open that records its
// arguments, and the file manager's service-menu files in a temporary data folder.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "desktop_hulp.hpp"
#include "hulp/hulp.hpp"
#include "kleine.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Puts a folder of stand-in programs first on PATH (or alone) for the life of the object.
struct StandIns {
    hulp::TijdelijkeMap map;
    std::string oud_pad = std::getenv("PATH") ? std::getenv("PATH") : "";
    explicit StandIns(bool alleen = false) { setenv("PATH", (map.pad.string() + (alleen ? "" : ":" + oud_pad)).c_str(), 1); }
    ~StandIns() { setenv("PATH", oud_pad.c_str(), 1); }
    void programma(const std::string& naam, const std::string& script) {
        auto pad = map / naam;
        std::ofstream(pad) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(pad, fs::perms::owner_all);
    }
    fs::path operator/(const std::string& naam) const { return map / naam; }
};

std::string lees_tekst(const fs::path& pad) {
    std::ifstream in(pad);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Waits for a file that a program not waited for writes; empty when it does not come.
std::string wacht_op(const fs::path& pad) {
    auto eind = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < eind) {
        if (fs::exists(pad)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            return lees_tekst(pad);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

}  // namespace

TEST(HerstartBeheerder, WeigeringOntbrekendEnMislukt) {
    for (const char* script : std::initializer_list<const char*>{"exit 126", "exit 127", "kill -9 $$", nullptr}) {
        StandIns standins(script == nullptr);  // nullptr: no pkexec on PATH at all
        if (script) standins.programma("pkexec", script);
        proef::Programma p;
        auto u = p.roep("herstart_beheerder", R"({"letter":"e:"})");
        ASSERT_FALSE(u.has_value()) << (script ? script : "geen pkexec");
        EXPECT_EQ(u.error(), script ? norvi::GEWEIGERD : norvi::NIET_HIER);
        EXPECT_TRUE(p.venster->einde.empty());
    }
}

TEST(HerstartBeheerder, GeslaagdEindigtMetNul) {
    struct Geval {
        const char* args;
        const char* staart;  // what follows the program path
    };
    const Geval gevallen[] = {
        {R"({"letter":"e:"})", "--schijf e"},
        {R"({"letter":"E"})", "--schijf E"},
        {R"({"letter":""})", ""},
        {R"({"letter":null})", ""},
        {R"({})", ""},
    };
    for (const auto& g : gevallen) {
        StandIns standins;
        // Records its arguments, then turns into another program, as pkexec does after the consent.
        standins.programma("pkexec", "printf '%s\\n' \"$@\" > '" + (standins / "args").string() + "'\nexec sleep 1");
        setenv("DISPLAY", ":77", 1);
        proef::Programma p;
        auto u = p.roep("herstart_beheerder", g.args);
        ASSERT_TRUE(u.has_value()) << g.args << " " << u.error();
        EXPECT_EQ(*u, json(nullptr));
        EXPECT_EQ(p.venster->einde, std::vector<int>{0});
        auto args = lees_tekst(standins / "args");
        auto eigen = fs::read_symlink("/proc/self/exe").string();
        EXPECT_EQ(args.rfind("env\n", 0), 0u) << args;
        EXPECT_NE(args.find("\nDISPLAY=:77\n"), std::string::npos) << args;
        std::string staart = eigen + "\n";
        for (char c : std::string(g.staart)) staart += c == ' ' ? '\n' : c;
        if (*g.staart) staart += "\n";
        EXPECT_EQ(args.substr(args.find(eigen)), staart) << g.args;
    }
}

TEST(OpenMapEnLink, EenArgumentZonderShell) {
    struct Geval {
        const char* opdracht;
        json args;
        const char* verwacht;  // the one argument handed on; nullptr: nothing started
    };
    const Geval gevallen[] = {
        {"open_map", {{"pad", "/tmp/map met $(spaties); en `tekens`"}}, "/tmp/map met $(spaties); en `tekens`"},
        {"open_map", {{"pad", "-v"}}, "./-v"},
        {"open_link", {{"url", "https://norviplan.example/a?b=c&d"}}, "https://norviplan.example/a?b=c&d"},
        {"open_link", {{"url", "http://norviplan.example/"}}, nullptr},
        {"open_link", {{"url", "HTTPS://norviplan.example/"}}, nullptr},
        {"open_link", {{"url", " https://x"}}, nullptr},
    };
    // What each command hands to the file manager, recorded as it is called.
    {
        proef::Programma p;
        std::vector<std::string> geopend;
        p.omgeving.open_in_verkenner = [&](const std::string& arg) { geopend.push_back(arg); };
        for (const auto& g : gevallen) {
            geopend.clear();
            auto u = p.roep(g.opdracht, g.args.dump());
            ASSERT_TRUE(u.has_value());
            EXPECT_EQ(*u, json(nullptr));
            EXPECT_EQ(geopend, g.verwacht ? std::vector<std::string>{g.verwacht} : std::vector<std::string>{}) << g.args;
        }
    }
    // The real road: xdg-open gets that text as its one argument, through no shell.
    StandIns standins;
    const auto uit = standins / "uit";
    standins.programma("xdg-open", "printf '%s|' \"$@\" > '" + uit.string() + ".tmp'; mv '" + uit.string() + ".tmp' '" +
                                       uit.string() + "'");
    proef::Programma p;
    for (const auto& g : gevallen) {
        if (!g.verwacht) continue;
        fs::remove(uit);
        ASSERT_TRUE(p.roep(g.opdracht, g.args.dump()).has_value());
        EXPECT_EQ(wacht_op(uit), std::string(g.verwacht) + "|") << g.args;
    }
}

TEST(MenuTekst, Waarde) {
    const std::string honderd(100, 'x');
    EXPECT_EQ(norvi::menu_waarde(honderd), std::string(80, 'x'));
    // Characters outside the basic plane count as one.
    std::string astraal;
    for (int i = 0; i < 85; ++i) astraal += "\xF0\x9F\x94\xA5";
    EXPECT_EQ(norvi::menu_waarde(astraal), astraal.substr(0, 80 * 4));
    EXPECT_EQ(norvi::menu_waarde(" a\nb\tc\rd\\e\x01" "f\x7F"), "\\sa\\nb\\tc\\rd\\\\ef");
    EXPECT_EQ(norvi::menu_waarde("Veilig vernietigen"), "Veilig vernietigen");
}

TEST(MenuTekst, HerschrijftAlleenBestaandeNaamregels) {
    hulp::TijdelijkeMap data;
    setenv("XDG_DATA_HOME", data.pad.c_str(), 1);
    proef::Programma p;

    // Absent: nothing is created.
    ASSERT_TRUE(p.roep("menu_tekst", R"({"tekst":"Vernietig"})").has_value());
    EXPECT_FALSE(fs::exists(data / "kio"));

    auto map = data / "kio" / "servicemenus";
    fs::create_directories(map);
    const std::string bestanden =
        "[Desktop Entry]\nType=Service\nName=Niet deze\nActions=vernietig;\n\n"
        "[Desktop Action vernietig]\nName[nl]=Lokaal\nName=Oud\nExec=norvi_salv --vernietig %F\nName=Tweede\n";
    const std::string mappen = "[Desktop Entry]\r\nType=Service\r\n[Desktop Action v]\r\nName=Oud\r\nExec=x %F\r\n";
    std::ofstream(map / "NorviSalvVernietig-bestanden.desktop") << bestanden;
    std::ofstream(map / "NorviSalvVernietig-mappen.desktop") << mappen;
    fs::permissions(map / "NorviSalvVernietig-mappen.desktop", fs::perms::owner_read | fs::perms::owner_write);

    std::string tekst;
    for (int i = 0; i < 90; ++i) tekst += "\xC3\xA9";  // é, two bytes each
    ASSERT_TRUE(p.roep("menu_tekst", json{{"tekst", tekst}}.dump()).has_value());
    std::string tachtig;
    for (int i = 0; i < 80; ++i) tachtig += "\xC3\xA9";
    auto nieuw = lees_tekst(map / "NorviSalvVernietig-bestanden.desktop");
    std::string verwacht = bestanden;
    verwacht.replace(verwacht.find("Name=Oud"), 8, "Name=" + tachtig);
    EXPECT_EQ(nieuw, verwacht);
    auto nieuw_mappen = lees_tekst(map / "NorviSalvVernietig-mappen.desktop");
    EXPECT_EQ(nieuw_mappen, "[Desktop Entry]\r\nType=Service\r\n[Desktop Action v]\r\nName=" + tachtig + "\r\nExec=x %F\r\n");
    EXPECT_EQ(fs::status(map / "NorviSalvVernietig-mappen.desktop").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);

    // A file without an action's Name= line stays as it is; no stray temporary files are left.
    std::ofstream(map / "NorviSalvVernietig-mappen.desktop", std::ios::trunc) << "[Desktop Entry]\nName=Alleen dit\n";
    ASSERT_TRUE(p.roep("menu_tekst", R"({"tekst":"Nieuw"})").has_value());
    EXPECT_EQ(lees_tekst(map / "NorviSalvVernietig-mappen.desktop"), "[Desktop Entry]\nName=Alleen dit\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(map), fs::directory_iterator()), 2);
    unsetenv("XDG_DATA_HOME");
}
