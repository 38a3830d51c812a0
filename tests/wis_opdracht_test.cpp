// The remnant-wipe command through the dispatcher: on a scanned copy of a builder NTFS image, on a
// partition window of a disk image, on a mounted mapped drive, for recycle-bin and read-only
// results, and the guards that keep a wipe from changing a newer scan's source and list.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "desktop_hulp.hpp"
#include "hulp/hulp.hpp"
#include "wis_opdracht.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using kern::Herkomst;
using kern::Vondst;

namespace {

const char* LEEG = R"({"bezet_overgeslagen":0,"bytes":0,"gecontroleerd":0,"gewist":0,"gewiste_ids":[],"overgeslagen":[]})";

struct Wis : ::testing::Test, proef::Programma {
    hulp::TijdelijkeMap werk;

    void scan(const std::string& vraag) {
        {
            std::lock_guard s(venster->slot);
            venster->gebeurtenissen.clear();
        }
        auto u = roep("start_scan", R"({"vraag":)" + vraag + "}");
        ASSERT_TRUE(u.has_value()) << u.error();
        for (int i = 0; i < 600; ++i) {
            {
                std::lock_guard s(venster->slot);
                for (const auto& [naam, payload] : venster->gebeurtenissen)
                    if (naam == "scan_klaar") {
                        ASSERT_TRUE(payload["fout"].is_null()) << payload.dump();
                        return;
                    }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "geen scan_klaar";
    }
    void scan_kopie(const fs::path& pad, const std::string& extra = "") {
        scan(fmt::format(R"({{"soort":"kopie","pad":"{}","diep":false,"alleen_vrij":false{}}})", pad.string(), extra));
    }
    uint32_t id_van(const std::string& naam) {
        for (const auto& v : omgeving.toestand->vondsten.kopie())
            if (v.naam == naam) return v.id;
        ADD_FAILURE() << naam;
        return 0;
    }
    std::map<uint32_t, std::string> ids_en_namen() {
        std::map<uint32_t, std::string> uit;
        for (const auto& v : omgeving.toestand->vondsten.kopie()) uit[v.id] = v.naam;
        return uit;
    }
    void zet(std::vector<Vondst> lijst) {
        uint32_t id = 0;
        for (auto& v : lijst) v.id = ++id;
        omgeving.toestand->vondsten.zet(std::move(lijst));
    }
};

Vondst vondst(std::string naam, Herkomst herkomst, kern::Inhoud inhoud = kern::Melding{"weg"}) {
    Vondst v;
    v.naam = std::move(naam);
    v.herkomst = herkomst;
    v.inhoud = std::move(inhoud);
    return v;
}

}  // namespace

TEST_F(Wis, InEenGescandeKopie) {
    auto kopie = werk / "kopie.img";
    fs::copy_file(hulp::fixture("ntfs-gewist.img"), kopie);
    scan_kopie(kopie);
    auto voor = ids_en_namen();
    uint32_t brief = id_van("brief.txt"), bin = id_van("verwijderd.bin");
    auto oude_bron = omgeving.toestand->scan_bron.kopie();
    ASSERT_TRUE(oude_bron);

    // The task slot is held while the wipe runs, so no restore or destroy starts beside it.
    std::atomic<bool> klaar{false}, slot_gezien{false};
    std::thread kijker([&] {
        while (!klaar)
            if (omgeving.toestand->taak_bezig.load()) slot_gezien = true;
    });
    auto u = roep("wis", fmt::format(R"({{"ids":[{},{},{},99999],"passen":0}})", brief, bin, brief));
    klaar = true;
    kijker.join();
    EXPECT_TRUE(slot_gezien);
    ASSERT_TRUE(u.has_value()) << u.error();
    EXPECT_EQ((*u)["gewist"], 2) << u->dump();
    EXPECT_EQ((*u)["gewiste_ids"], json::array({bin, brief}));
    EXPECT_EQ((*u)["bytes"], 40960 + 12288);
    EXPECT_TRUE(u->dump().starts_with(R"({"bezet_overgeslagen":)"));

    // The wiped results leave the list; every other keeps its id.
    voor.erase(brief);
    voor.erase(bin);
    EXPECT_EQ(ids_en_namen(), voor);
    auto lijst = roep("resultaten", R"({"filter":{}})");
    ASSERT_TRUE(lijst.has_value());
    EXPECT_EQ((*lijst)["alles"], voor.size());

    // The clusters hold the pass now, and the copy is read through a handle opened anew.
    auto data = hulp::lees_bestand(kopie);
    auto brief_plek = std::stoull(hulp::manifest_regel(hulp::lees_manifest(hulp::fixture("ntfs-gewist.img")), "brief.txt")["plek"]);
    EXPECT_FALSE(std::equal(data.begin() + brief_plek, data.begin() + brief_plek + 12000,
                            hulp::lees_bestand(hulp::fixture("ntfs-gewist.img")).begin() + brief_plek));
    auto nieuwe_bron = omgeving.toestand->scan_bron.kopie();
    ASSERT_TRUE(nieuwe_bron);
    EXPECT_NE(nieuwe_bron->bestand, oude_bron->bestand);
    EXPECT_EQ(nieuwe_bron->lengte, oude_bron->lengte);
    EXPECT_FALSE(omgeving.toestand->taak_bezig.load());
}

TEST_F(Wis, PartitieVensterBlijftNaEenWeigering) {
    auto schijf = werk / "schijf.img";
    fs::copy_file(hulp::fixture("mbr-ntfs2.img"), schijf);
    auto tekst = hulp::lees_bestand(hulp::fixture("mbr-ntfs2.img.begin"));
    uint64_t begin = std::stoull(std::string(tekst.begin(), tekst.end()));
    uint64_t lengte = 32 * 1048576;
    scan_kopie(schijf, fmt::format(R"(,"begin":{},"lengte":{})", begin, lengte));
    auto u = roep("wis", fmt::format(R"({{"ids":[{}],"passen":1}})", id_van("brief.txt")));
    // The copy is a whole disk: the wipe works from its offset 0, where no NTFS volume begins.
    ASSERT_FALSE(u.has_value());
    EXPECT_TRUE(u.error().starts_with("Wissen kan alleen op NTFS")) << u.error();
    auto bron = omgeving.toestand->scan_bron.kopie();
    ASSERT_TRUE(bron);
    EXPECT_EQ(bron->begin, begin);
    EXPECT_EQ(bron->lengte, lengte);
    EXPECT_GT(id_van("brief.txt"), 0u);
}

TEST_F(Wis, PrullenbakEnAlleenLezenZonderBron) {
    fs::create_directories(werk / "$Recycle.Bin" / "S-1-5-21");
    auto bak = werk / "$Recycle.Bin" / "S-1-5-21" / "$RABC123.txt";
    hulp::schrijf_bestand(bak, std::vector<uint8_t>(5000, 'x'));
    zet({vondst("oud.txt", Herkomst::Versie), vondst("staat.txt", Herkomst::Bestaand),
         vondst("bak.txt", Herkomst::Prullenbak, kern::Pad{bak.string()})});
    auto u = roep("wis", R"({"ids":[1,2,3],"passen":10})");
    ASSERT_TRUE(u.has_value()) << u.error();
    EXPECT_EQ((*u)["gewist"], 1) << u->dump();
    EXPECT_EQ((*u)["gewiste_ids"], json::array({3}));
    EXPECT_EQ((*u)["overgeslagen"], json::parse(R"([["oud.txt","alleen-lezen"],["staat.txt","alleen-lezen"]])"));
    EXPECT_FALSE(fs::exists(bak));
    EXPECT_EQ(ids_en_namen(), (std::map<uint32_t, std::string>{{1, "oud.txt"}, {2, "staat.txt"}}));
}

TEST_F(Wis, WeigeringenEnLegeVragen) {
    zet({vondst("a.txt", Herkomst::Snel), vondst("b.txt", Herkomst::Diep)});
    EXPECT_EQ(roep("wis", R"({"ids":[],"passen":1})")->dump(), LEEG);
    EXPECT_EQ(roep("wis", R"({"ids":[77],"passen":1})")->dump(), LEEG);
    // A whole-disk or folder scan: no letter and no image path.
    EXPECT_EQ(roep("wis", R"({"ids":[1],"passen":1})").error(),
              "Wissen kan alleen op een schijf met een letter of in een schijfkopie.");

    auto& t = *omgeving.toestand;
    for (auto* slot : {&t.scan_bezig, &t.taak_bezig}) {
        slot->store(true);
        EXPECT_EQ(roep("wis", R"({"ids":[1],"passen":1})").error(), "Wacht tot de scan of het herstellen klaar is.");
        slot->store(false);
    }
    EXPECT_EQ(ids_en_namen().size(), 2u);
    EXPECT_TRUE(roep("wis", R"({"ids":[1]})").error().starts_with("invalid args `passen` for command `wis`"));
    EXPECT_TRUE(roep("wis", R"({"ids":"1","passen":1})").error().starts_with("invalid args `ids` for command `wis`"));
}

TEST_F(Wis, EenNieuwereScanBlijftOngemoeid) {
    auto& t = *omgeving.toestand;
    kern::Bron oud = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::vector<uint8_t>(8192, 0)), 8192, "oud");
    t.scan_bron.zet(kern::bron_venster(oud, 4096, 2048));
    zet({vondst("a.txt", Herkomst::Snel), vondst("b.txt", Herkomst::Snel)});
    uint64_t generatie = t.scan_generatie.load();
    auto opnieuw = [] {
        return tl::expected<kern::Bron, kern::OsFout>(
            kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::vector<uint8_t>(8192, 1)), 8192, "nieuw"));
    };

    // Without a new scan the reopened source comes back in the old window.
    auto r = norvi::wis_met_bron_eruit(t, generatie, [&] {
        EXPECT_FALSE(t.scan_bron.kopie().has_value());  // out while the volume is locked
        return tl::expected<kern::WisVerslag, std::string>(kern::WisVerslag{});
    }, opnieuw);
    ASSERT_TRUE(r);
    auto terug = t.scan_bron.kopie();
    ASSERT_TRUE(terug);
    EXPECT_EQ(terug->naam, "nieuw");
    EXPECT_EQ(terug->begin, 4096u);
    EXPECT_EQ(terug->lengte, 2048u);

    // A scan starts during the wipe and puts its own source in: it stays, and its list keeps ids 1 and 2.
    kern::Bron nieuwe_scan = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::vector<uint8_t>(10, 2)), 10, "scan");
    norvi::wis_met_bron_eruit(t, generatie, [&] {
        ++t.scan_generatie;
        zet({vondst("x.txt", Herkomst::Snel), vondst("y.txt", Herkomst::Snel)});
        t.scan_bron.zet(nieuwe_scan);
        return tl::expected<kern::WisVerslag, std::string>(kern::WisVerslag{});
    }, opnieuw);
    EXPECT_EQ(t.scan_bron.kopie()->naam, "scan");
    norvi::verwijder_gewiste(t, generatie, {1, 2});
    EXPECT_EQ(ids_en_namen(), (std::map<uint32_t, std::string>{{1, "x.txt"}, {2, "y.txt"}}));
    norvi::verwijder_gewiste(t, t.scan_generatie.load(), {1});
    EXPECT_EQ(ids_en_namen(), (std::map<uint32_t, std::string>{{2, "y.txt"}}));
}

TEST_F(Wis, GekoppeldeSchijfIsInGebruik) {
    if (!hulp::is_root() || !hulp::heeft_programma("ntfs-3g")) GTEST_SKIP() << "koppelen vraagt root en ntfs-3g";
    auto beeld = werk / "e.img";
    fs::copy_file(hulp::fixture("ntfs-gewist.img"), beeld);
    auto mnt = werk / "mnt";
    fs::create_directories(mnt);
    auto kaart = werk / "kaart";
    fs::create_directories(kaart);
    ASSERT_EQ(hulp::voer_uit({"ntfs-3g", "-o", "ro", beeld.string(), mnt.string()}).status, 0);
    struct Ontkoppel {
        fs::path mnt;
        ~Ontkoppel() { hulp::voer_uit({"umount", mnt.string()}); }
    } ontkoppel{mnt};
    fs::create_directory_symlink(mnt, kaart / "e:");
    fs::create_symlink(beeld, kaart / "e::");
    hulp::Omgeving map("NORVI_SCHIJVEN", kaart.c_str());
    scan(R"({"soort":"schijf","letter":"E","diep":false,"alleen_vrij":false})");
    auto voor = ids_en_namen();
    auto u = roep("wis", fmt::format(R"({{"ids":[{}],"passen":1}})", id_van("brief.txt")));
    ASSERT_FALSE(u.has_value());
    EXPECT_EQ(u.error(), "in_gebruik");
    EXPECT_EQ(ids_en_namen(), voor);
    auto bron = omgeving.toestand->scan_bron.kopie();
    ASSERT_TRUE(bron);
    EXPECT_EQ(bron->letter, 'E');
}
