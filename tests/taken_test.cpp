// The desktop's jobs driven as the page drives them: through the dispatcher, with a recording window.
#include <sys/mount.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "desktop_hulp.hpp"
#include "hulp/hulp.hpp"
#include "taken.hpp"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Waits for the n-th event of this name (counted from 1) and gives its payload.
json wacht_op(proef::NepVenster& venster, const std::string& naam, int n = 1) {
    for (int i = 0; i < 3000; ++i) {
        {
            std::lock_guard s(venster.slot);
            int gezien = 0;
            for (const auto& [g, payload] : venster.gebeurtenissen)
                if (g == naam && ++gezien == n) return payload;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "geen gebeurtenis " << naam;
    return nullptr;
}

std::vector<std::pair<std::string, json>> gebeurtenissen(proef::NepVenster& v) {
    std::lock_guard s(v.slot);
    return v.gebeurtenissen;
}

std::string scan_van_kopie(const fs::path& pad, const std::string& extra = "") {
    auto v = json::parse(R"({"soort":"kopie","diep":false,"alleen_vrij":false)" + extra + "}");
    v["pad"] = pad.string();
    return json{{"vraag", v}}.dump();
}

}  // namespace

TEST(ScanTaak, KopieZonderPadEnDubbeleStart) {
    proef::Programma p;
    p.omgeving.toestand->scan_bezig = true;
    auto bezig = p.roep("start_scan", R"({"vraag":{"soort":"kopie","diep":false,"alleen_vrij":false}})");
    ASSERT_FALSE(bezig);
    EXPECT_EQ(bezig.error(), "Er loopt al een scan.");
    p.omgeving.toestand->scan_bezig = false;

    ASSERT_TRUE(p.roep("start_scan", R"({"vraag":{"soort":"kopie","diep":false,"alleen_vrij":false}})"));
    auto klaar = wacht_op(*p.venster, "scan_klaar");
    EXPECT_EQ(klaar, json::parse(R"({"aantal":0,"fout":"Geen kopie gekozen","gestopt":false,"seconden":0})"));
    EXPECT_FALSE(p.omgeving.toestand->scan_bezig);

    auto fout = p.roep("start_scan", R"({"vraag":{"soort":"kopie","alleen_vrij":false}})");
    ASSERT_FALSE(fout);
    EXPECT_NE(fout.error().find("struct ScanVraag"), std::string::npos) << fout.error();
}

TEST(ScanTaak, KopieVanEenVolumeEnVanEenPartitie) {
    for (const char* naam : {"ntfs-gewist.img", "mbr-ntfs2.img"}) {
        proef::Programma p;
        fs::path beeld = hulp::fixture(naam);
        std::string extra;
        if (std::string(naam) == "mbr-ntfs2.img") {
            std::ifstream in(beeld.string() + ".begin");
            uint64_t begin = 0;
            in >> begin;
            extra = fmt::format(R"(,"begin":{},"lengte":{})", begin, 32u << 20);
        }
        ASSERT_TRUE(p.roep("start_scan", scan_van_kopie(beeld, extra)));
        auto klaar = wacht_op(*p.venster, "scan_klaar");
        EXPECT_TRUE(klaar["fout"].is_null()) << klaar;
        auto lijst = p.omgeving.toestand->vondsten.kopie();
        ASSERT_GT(lijst.size(), 5u) << naam;
        EXPECT_EQ(klaar["aantal"], lijst.size());
        for (size_t i = 0; i < lijst.size(); ++i) EXPECT_EQ(lijst[i].id, i + 1);
        auto alles = gebeurtenissen(*p.venster);
        ASSERT_GE(alles.size(), 2u);
        EXPECT_EQ(alles.front().first, "voortgang");
        EXPECT_EQ(alles.back().first, "scan_klaar");
        // The last progress report counts the whole list.
        json laatste;
        for (const auto& [g, payload] : alles)
            if (g == "voortgang") laatste = payload;
        EXPECT_EQ(laatste["gevonden"], lijst.size());
        EXPECT_EQ(p.omgeving.toestand->kopie_pad.kopie(), beeld.string());
        EXPECT_TRUE(p.omgeving.toestand->scan_bron.kopie().has_value());
    }
}

TEST(ScanTaak, MeldVoortgangRemtLegeMeldingen) {
    proef::Programma p;
    auto& t = *p.omgeving.toestand;
    // A clock moved by hand: the rule is "more than 250 ms since the last report".
    norvi::Tijdstip nu{std::chrono::hours(1)};
    const norvi::Klokfunctie klok = [&nu] { return nu; };
    auto na = [&](int ms) { nu += std::chrono::milliseconds(ms); };
    auto laatst = nu - std::chrono::seconds(1);
    norvi::meld_voortgang(t, *p.venster, {"diep", 10, 0, ""}, {}, laatst, klok);
    na(100);
    norvi::meld_voortgang(t, *p.venster, {"diep", 20, 0, ""}, {}, laatst, klok);  // dropped
    na(150);
    norvi::meld_voortgang(t, *p.venster, {"diep", 30, 0, ""}, {}, laatst, klok);  // 250 ms: still dropped
    na(1);
    norvi::meld_voortgang(t, *p.venster, {"diep", 40, 0, ""}, {}, laatst, klok);  // 251 ms: sent
    norvi::meld_voortgang(t, *p.venster, {"diep", 1000, 0, ""}, {}, laatst, klok);  // always sent
    std::vector<kern::Vondst> partij(3);
    norvi::meld_voortgang(t, *p.venster, {"diep", 1000, 0, ""}, std::move(partij), laatst, klok);
    std::vector<kern::Vondst> nog(2);
    norvi::meld_voortgang(t, *p.venster, {"diep", 500, 0, ""}, std::move(nog), laatst, klok);  // a batch: at once
    auto alles = gebeurtenissen(*p.venster);
    ASSERT_EQ(alles.size(), 5u);
    EXPECT_EQ(alles[0].second["promille"], 10);
    EXPECT_EQ(alles[1].second["promille"], 40);
    EXPECT_EQ(alles[2].second["promille"], 1000);
    EXPECT_EQ(alles[3].second["gevonden"], 3);
    EXPECT_EQ(alles[4].second["gevonden"], 5);
    auto lijst = t.vondsten.kopie();
    for (size_t i = 0; i < lijst.size(); ++i) EXPECT_EQ(lijst[i].id, i + 1);
}

TEST(ScanTaak, SchijfMetVorigeVersies) {
    // Drive C: of a map, an NTFS image with one snapper snapshot of its folder. The system drive's
    // walk covers only "Users"; any other drive's the whole volume. Without "SystemDrive" the system
    // drive is C:, as everywhere else.
    if (!hulp::is_root()) GTEST_SKIP() << "vorige versies vragen beheerdersrechten";
    hulp::TijdelijkeMap tmp;
    fs::create_directories(tmp / "kaart");
    fs::create_directories(tmp / "live/.snapshots/1/snapshot");
    fs::create_directory_symlink(tmp / "live", tmp / "kaart/c:");
    fs::create_symlink(hulp::fixture("ntfs-vol.img"), tmp / "kaart/c::");
    hulp::schrijf_tekst(tmp / "live/.snapshots/1/info.xml",
                        "<?xml version=\"1.0\"?>\n<snapshot>\n  <type>single</type>\n  <num>1</num>\n"
                        "  <date>2024-03-05 10:20:30</date>\n</snapshot>\n");
    hulp::schrijf_tekst(tmp / "live/.snapshots/1/snapshot/Users/Jan/brief.txt", "oud");
    hulp::schrijf_tekst(tmp / "live/.snapshots/1/snapshot/Data/lijst.txt", "oud");
    hulp::Omgeving kaart("NORVI_SCHIJVEN", (tmp / "kaart").c_str());
    struct Geval {
        const char* systeem;
        std::vector<std::string> mappen;
    };
    for (const auto& g : {Geval{nullptr, {"\\Users\\Jan"}}, Geval{"C:", {"\\Users\\Jan"}},
                          Geval{"D:", {"\\Data", "\\Users\\Jan"}}}) {
        hulp::Omgeving systeem("SystemDrive", g.systeem);
        proef::Programma p;
        auto vraag = json{{"vraag", {{"soort", "schijf"}, {"letter", "C"}, {"diep", false}, {"alleen_vrij", false},
                                     {"versies", true}}}};
        ASSERT_TRUE(p.roep("start_scan", vraag.dump()));
        auto klaar = wacht_op(*p.venster, "scan_klaar");
        EXPECT_TRUE(klaar["fout"].is_null()) << klaar;
        EXPECT_EQ(wacht_op(*p.venster, "info"), json({{"schaduwkopieen", 1}}));
        std::vector<std::string> mappen;
        for (const auto& v : p.omgeving.toestand->vondsten.kopie())
            if (v.herkomst == kern::Herkomst::Versie) mappen.push_back(v.map);
        std::sort(mappen.begin(), mappen.end());
        EXPECT_EQ(mappen, g.mappen) << (g.systeem ? g.systeem : "(geen SystemDrive)");
    }
}

TEST(ScanTaak, MapMetPrullenbakken) {
    proef::Programma p;
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "#recycle" / "docs");
    hulp::schrijf_bestand(map / "#recycle" / "docs" / "weg.txt", {'w', 'e', 'g'});
    auto vraag = json{{"vraag", {{"soort", "map"}, {"pad", map.pad.string()}, {"diep", false}, {"alleen_vrij", false}}}};
    ASSERT_TRUE(p.roep("start_scan", vraag.dump()));
    auto klaar = wacht_op(*p.venster, "scan_klaar");
    EXPECT_TRUE(klaar["fout"].is_null());
    auto info = wacht_op(*p.venster, "info");
    EXPECT_EQ(info["prullenbakken"], 1);
    EXPECT_EQ(info["momentopnamen"], 0);
    EXPECT_EQ(klaar["aantal"], 1);
    EXPECT_FALSE(p.omgeving.toestand->scan_bron.kopie().has_value());
}

// A scanned loop device of an image that is also mounted: a target in the mount lies on the source,
// a target beside the image does not.
TEST(HerstelTaak, DoelInEenKoppelingVanDeGescandeLus) {
    if (!hulp::is_root() || !hulp::heeft_programma("losetup") || !hulp::heeft_programma("ntfs-3g"))
        GTEST_SKIP() << "loop-apparaten en koppelen vragen root, losetup en ntfs-3g";
    hulp::TijdelijkeMap werk;
    hulp::Koppelingen k;
    fs::copy_file(hulp::fixture("ntfs-gewist.img"), werk / "vol.img");
    const std::string lus = k.lus(werk / "vol.img", {"-r"});
    ASSERT_FALSE(lus.empty());
    ASSERT_TRUE(k.koppel((werk / "vol.img").string(), werk / "mnt"));
    const std::string hash = hulp::sha256(werk / "vol.img");

    proef::Programma p;
    ASSERT_TRUE(p.roep("start_scan", scan_van_kopie(lus)));
    auto klaar = wacht_op(*p.venster, "scan_klaar");
    ASSERT_TRUE(klaar["fout"].is_null()) << klaar;
    const std::string doel = (werk / "mnt" / "terug").string();
    auto controle = p.roep("controleer_doel", json{{"doel", doel}}.dump());
    ASSERT_TRUE(controle);
    EXPECT_EQ((*controle)["zelfde"], true);
    auto herstel = p.roep("herstel", json{{"ids", {1}}, {"doel", doel}, {"structuur", true}}.dump());
    ASSERT_FALSE(herstel);
    EXPECT_EQ(herstel.error(), "zelfde");
    auto ernaast = p.roep("controleer_doel", json{{"doel", (werk / "terug").string()}}.dump());
    ASSERT_TRUE(ernaast);
    EXPECT_EQ((*ernaast)["zelfde"], false);
    EXPECT_EQ(hulp::sha256(werk / "vol.img"), hash);
}

TEST(HerstelTaak, ByteVoorByteEnZelfdePlek) {
    proef::Programma p;
    fs::path beeld = hulp::fixture("ntfs-gewist.img");
    hulp::TijdelijkeMap kaart;
    fs::create_symlink(beeld, kaart / "e::");
    setenv("NORVI_SCHIJVEN", kaart.pad.c_str(), 1);
    ASSERT_TRUE(p.roep("start_scan", R"({"vraag":{"soort":"schijf","letter":"e","diep":false,"alleen_vrij":false}})"));
    auto klaar = wacht_op(*p.venster, "scan_klaar");
    ASSERT_TRUE(klaar["fout"].is_null()) << klaar;

    auto zelfde = p.roep("herstel", R"({"ids":[1],"doel":"e:\\herstel","structuur":true})");
    ASSERT_FALSE(zelfde);
    EXPECT_EQ(zelfde.error(), "zelfde");
    auto controle = p.roep("controleer_doel", R"({"doel":"E:\\x"})");
    ASSERT_TRUE(controle);
    EXPECT_EQ((*controle)["zelfde"], true);
    auto relatief = p.roep("herstel", R"({"ids":[1],"doel":"herstel","structuur":true})");
    ASSERT_FALSE(relatief);

    hulp::TijdelijkeMap doel;
    auto lijst = p.omgeving.toestand->vondsten.kopie();
    auto manifest = hulp::lees_manifest(beeld);
    json ids = json::array();
    std::map<std::string, std::string> verwacht;  // folder\name -> sha256 of the intact originals
    for (const auto& v : lijst) {
        for (const auto& r : manifest) {
            if (r["naam"] == v.naam && r["map"] == v.map && r["echt"] == "ja" && r["gewist"] == "1" &&
                v.staat == kern::Staat::Goed) {
                ids.push_back(v.id);
                verwacht[v.map + "\\" + v.naam] = r["sha256"];
            }
        }
    }
    ASSERT_GE(ids.size(), 3u);
    auto controle_doel = p.roep("controleer_doel", json{{"doel", doel.pad.string()}}.dump());
    ASSERT_TRUE(controle_doel);
    EXPECT_EQ((*controle_doel)["zelfde"], false);
    EXPECT_GT((*controle_doel)["vrij"].get<uint64_t>(), 0u);
    ASSERT_TRUE(p.roep("herstel", json{{"ids", ids}, {"doel", doel.pad.string()}, {"structuur", true}}.dump()));
    auto verslag = wacht_op(*p.venster, "herstel_klaar");
    EXPECT_EQ(verslag["ok"], ids.size()) << verslag;
    EXPECT_EQ(verslag["totaal"], ids.size());
    EXPECT_EQ(verslag["gestopt"], false);
    EXPECT_EQ(verslag["doel"], doel.pad.string());
    EXPECT_FALSE(p.omgeving.toestand->taak_bezig);
    EXPECT_EQ(wacht_op(*p.venster, "herstel")["nr"], 0);  // the first result is announced at once
    for (const auto& [pad, sha] : verwacht) {
        std::string relatief_pad = pad;
        std::replace(relatief_pad.begin(), relatief_pad.end(), '\\', '/');
        EXPECT_EQ(hulp::sha256(doel.pad / relatief_pad.substr(relatief_pad.find_first_not_of('/'))), sha) << pad;
    }
    unsetenv("NORVI_SCHIJVEN");
}

TEST(HerstelTaak, OnbekendeIdsEnBezetSlot) {
    proef::Programma p;
    hulp::TijdelijkeMap doel;
    ASSERT_TRUE(p.roep("herstel", json{{"ids", {7, 8}}, {"doel", doel.pad.string()}, {"structuur", false}}.dump()));
    auto verslag = wacht_op(*p.venster, "herstel_klaar");
    EXPECT_EQ(verslag["ok"], 0);
    EXPECT_EQ(verslag["totaal"], 0);
    EXPECT_EQ(gebeurtenissen(*p.venster).size(), 1u);  // no "herstel" event
    p.omgeving.toestand->taak_bezig = true;
    auto bezet = p.roep("herstel", json{{"ids", {1}}, {"doel", doel.pad.string()}, {"structuur", false}}.dump());
    ASSERT_FALSE(bezet);
    EXPECT_EQ(bezet.error(), "Er loopt al een herstelling.");
}

TEST(VernietigTaak, BoomMetVeleBestanden) {
    proef::Programma p;
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "boom");
    for (int i = 0; i < 300; ++i) hulp::schrijf_bestand(map / "boom" / ("f" + std::to_string(i)), {1, 2, 3});
    hulp::schrijf_bestand(map / "los.txt", {'x'});
    auto leeg = p.roep("vernietig", R"({"paden":[],"passen":1})");
    ASSERT_FALSE(leeg);
    EXPECT_EQ(leeg.error(), "Niets gekozen.");
    ASSERT_TRUE(p.roep("vernietig",
                       json{{"paden", {(map / "los.txt").string(), (map / "boom").string()}}, {"passen", 0}}.dump()));
    auto bezet = p.roep("vernietig", json{{"paden", {"/x"}}, {"passen", 1}}.dump());
    // The first run may already be done; while it runs a second is refused.
    if (!bezet) {
        EXPECT_EQ(bezet.error(), "Er loopt al een taak.");
    }
    auto klaar = wacht_op(*p.venster, "vernietig_klaar");
    EXPECT_EQ(klaar["gewist"], 301) << klaar;  // every file, none of the folders
    EXPECT_TRUE(klaar.contains("bezet_overgeslagen"));
    EXPECT_FALSE(fs::exists(map / "boom"));
    EXPECT_FALSE(fs::exists(map / "los.txt"));
    uint64_t vorige = 0;
    for (const auto& [g, payload] : gebeurtenissen(*p.venster)) {
        if (g != "vernietig") continue;
        EXPECT_GT(payload["n"].get<uint64_t>(), vorige);
        vorige = payload["n"];
        EXPECT_LE(vorige, 302u);
    }
    EXPECT_GE(vorige, 1u);
}

TEST(WisVrijTaak, FoutenVanDeOpdrachtEnVanDeTaak) {
    proef::Programma p;
    hulp::TijdelijkeMap kaart;  // a map without drives
    setenv("NORVI_SCHIJVEN", kaart.pad.c_str(), 1);
    auto leeg = p.roep("wis_vrije_ruimte", R"({"letter":""})");
    ASSERT_FALSE(leeg);
    EXPECT_EQ(leeg.error(), "Geen schijf");
    EXPECT_FALSE(p.omgeving.toestand->taak_bezig);
    ASSERT_TRUE(p.roep("wis_vrije_ruimte", R"({"letter":"xyz","passen":null})"));
    auto klaar = wacht_op(*p.venster, "wis_vrij_klaar");
    EXPECT_EQ(klaar, json::parse(R"({"fout":"Schijf niet gevonden.","letter":"X","ok":false})"));
    for (const auto& [g, payload] : gebeurtenissen(*p.venster)) EXPECT_NE(g, "wis_vrij");
    unsetenv("NORVI_SCHIJVEN");
}

TEST(WisVrijTaak, AfsluitenWachtTotDeVulbestandenWegZijn) {
    // The program's way out stops a running free-space wipe and waits for it: nothing of it is left.
    if (!hulp::is_root()) GTEST_SKIP() << "koppelen vraagt root";
    hulp::TijdelijkeMap werk;
    fs::create_directories(werk / "g");
    fs::create_directories(werk / "kaart");
    ASSERT_EQ(mount("tmpfs", (werk / "g").c_str(), "tmpfs", 0, "size=384m"), 0);
    fs::create_directory_symlink(werk / "g", werk / "kaart" / "g:");
    hulp::Omgeving kaart("NORVI_SCHIJVEN", (werk / "kaart").c_str());
    proef::Programma p;
    ASSERT_TRUE(p.roep("wis_vrije_ruimte", R"({"letter":"g","passen":7})"));
    wacht_op(*p.venster, "wis_vrij");  // the first report comes after 300 ms of work
    norvi::stop_taken_bij_afsluiten(*p.omgeving.toestand, std::chrono::minutes(1));
    bool bezig = p.omgeving.toestand->taak_bezig;
    bool over = fs::exists(werk / "g" / "Norvi-vrije-ruimte.tmp");
    auto klaar = wacht_op(*p.venster, "wis_vrij_klaar");
    umount2((werk / "g").c_str(), MNT_DETACH);
    EXPECT_FALSE(bezig);
    EXPECT_FALSE(over) << "vulbestanden achtergelaten";
    EXPECT_EQ(klaar["verslag"]["gestopt"], true) << klaar;
}

TEST(StopScan, AlleenWatGevraagdIs) {
    proef::Programma p;
    auto& t = *p.omgeving.toestand;
    for (const char* wat : {"scan", "taak", ""}) {
        auto scan = norvi::nieuwe_stopvlag(), taak = norvi::nieuwe_stopvlag();
        t.scan_stop.zet(scan);
        t.taak_stop.zet(taak);
        ASSERT_TRUE(p.roep("stop_scan", *wat ? json{{"wat", wat}}.dump() : "{}"));
        EXPECT_EQ(scan->load(), std::string(wat) != "taak") << wat;
        EXPECT_EQ(taak->load(), std::string(wat) != "scan") << wat;
    }
}
