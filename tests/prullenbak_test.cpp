// Recycle bins on a mapped drive (a "$Recycle.Bin" tree as Windows writes it), NAS recycle folders and
// the folder scan with its "#snapshot" folders, in temporary trees.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hulp/hulp.hpp"
#include "kern/prullenbak.hpp"
#include "kern/versies.hpp"

namespace {

namespace fs = std::filesystem;

struct Melding {
    kern::Voortgang voortgang;
    std::vector<kern::Vondst> batch;
};

struct Opnemer {
    std::vector<Melding> meldingen;
    kern::ScanMelder melder() {
        return [this](kern::Voortgang v, std::vector<kern::Vondst> b) { meldingen.push_back({std::move(v), std::move(b)}); };
    }
};

std::string pad_van(const kern::Vondst& v) { return std::get<kern::Pad>(v.inhoud).pad; }

TEST(Prullenbak, WindowsBinsOfTheMappedDrives) {
    hulp::TijdelijkeMap tmp;
    fs::copy(hulp::fixture("prullenbak"), tmp / "e", fs::copy_options::recursive);
    // An index far larger than any valid one: only its first 28 + 65,536 bytes count.
    const auto piet = tmp / "e/$Recycle.Bin/S-1-5-21-1004336348-1177238915-682003330-1002";
    {
        std::string groot(28, '\0');
        groot[0] = 2;
        groot[24] = groot[25] = groot[26] = groot[27] = '\xff';
        for (int i = 0; i < 200000; ++i) groot += std::string("Z\0", 2);
        hulp::schrijf_tekst(piet / "$IZZZ.bin", groot);
        hulp::schrijf_tekst(piet / "$RZZZ.bin", "z");
    }
    // Links are not read through: a user folder that is a link, an index file that is a link.
    hulp::schrijf_tekst(tmp / "elders/$IVREEMD.txt", std::string("\2\0\0\0\0\0\0\0", 8) + std::string(24, '\0'));
    hulp::schrijf_tekst(tmp / "elders/$RVREEMD.txt", "v");
    fs::create_directory_symlink(tmp / "elders", tmp / "e/$Recycle.Bin/S-1-5-21-1-2-3-1003");
    fs::create_symlink(tmp / "elders/$IVREEMD.txt", piet / "$ILINK.txt");
    hulp::schrijf_tekst(piet / "$RLINK.txt", "l");
    fs::create_directories(tmp / "kaart");
    fs::create_directory_symlink(tmp / "e", tmp / "kaart/e:");
    hulp::Omgeving kaart("NORVI_SCHIJVEN", (tmp / "kaart").c_str());

    Opnemer op;
    kern::lees_prullenbakken(op.melder());
    ASSERT_EQ(op.meldingen.size(), 1u);
    const auto& m = op.meldingen[0];
    EXPECT_EQ(m.voortgang.fase, "prullenbak");
    EXPECT_EQ(m.voortgang.promille, 1000u);
    EXPECT_EQ(m.voortgang.gevonden, 0u);
    EXPECT_EQ(m.voortgang.tekst, "");
    ASSERT_EQ(m.batch.size(), 5u);

    const auto& map = m.batch[0];
    EXPECT_EQ(map.naam, "Vakantie");
    EXPECT_EQ(map.map, "C:\\Users\\Jan");
    EXPECT_EQ(map.ext, "map");
    EXPECT_EQ(map.opm, "map uit de prullenbak");
    EXPECT_TRUE(fs::is_directory(pad_van(map)));

    const auto& brief = m.batch[1];
    EXPECT_EQ(brief.naam, "brief.DOCX");
    EXPECT_EQ(brief.map, "C:\\Docs");
    EXPECT_EQ(brief.ext, "docx");
    EXPECT_EQ(brief.soort, kern::Soort::Document);
    EXPECT_EQ(brief.opm, "verwijderd op deze datum");
    EXPECT_EQ(brief.grootte, 1100u);
    EXPECT_EQ(brief.gewijzigd, 1709634030);
    EXPECT_EQ(brief.staat, kern::Staat::Goed);
    EXPECT_EQ(brief.herkomst, kern::Herkomst::Prullenbak);
    EXPECT_EQ(brief.intact, 100);
    EXPECT_FALSE(brief.plek);
    EXPECT_EQ(hulp::lees_bestand(pad_van(brief)).size(), 1100u);

    const auto& leeg = m.batch[2];  // all-NUL path
    EXPECT_EQ(leeg.naam, "");
    EXPECT_EQ(leeg.map, "");

    const auto& v1 = m.batch[3];
    EXPECT_EQ(v1.naam, "notities.txt");
    EXPECT_EQ(v1.map, "D:\\");
    EXPECT_EQ(v1.gewijzigd, 0);
    EXPECT_EQ(v1.grootte, 12u);

    const auto& groot = m.batch[4];
    EXPECT_EQ(groot.naam, std::string(32768, 'Z'));
}

TEST(Prullenbak, IndexVersionsAndSizes) {
    auto index = [](uint64_t versie, std::u16string pad, size_t vulsel, std::optional<uint32_t> lengte = {}) {
        std::vector<uint8_t> d(24, 0);
        d[0] = static_cast<uint8_t>(versie);
        d[8] = 7;
        if (versie == 2) {
            uint32_t n = lengte.value_or(static_cast<uint32_t>(pad.size() + 1));
            for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(n >> (8 * i)));
        }
        for (char16_t c : pad) {
            d.push_back(static_cast<uint8_t>(c));
            d.push_back(static_cast<uint8_t>(c >> 8));
        }
        d.insert(d.end(), vulsel, 0);
        return d;
    };
    struct Geval {
        std::string naam;
        std::vector<uint8_t> data;
        std::optional<std::string> pad;
    };
    std::vector<Geval> gevallen{
        {"v2", index(2, u"C:\\a.txt", 2), "C:\\a.txt"},
        {"v2 lengte kort", index(2, u"C:\\abc.txt", 2, 4u), "C:\\a"},
        {"v2 lengte voorbij het eind", index(2, u"C:\\a.txt", 0, 0xFFFFFFFFu), "C:\\a.txt"},
        {"v1 vult tot 260", index(1, u"D:\\b", 520 - 8), "D:\\b"},
        {"v1 na 260 eenheden niets", index(1, std::u16string(300, u'x'), 0), std::string(260, 'x')},
        {"onpaar surrogaat", index(2, std::u16string(u"C:\\") + char16_t(0xD800), 2), "C:\\\xef\xbf\xbd"},
        {"versie 0", index(0, u"C:\\a.txt", 10), std::nullopt},
        {"27 bytes", std::vector<uint8_t>(27, 0), std::nullopt},
    };
    gevallen.back().data[0] = 2;
    for (const auto& g : gevallen) {
        auto uit = kern::lees_index(g.data);
        ASSERT_EQ(uit.has_value(), g.pad.has_value()) << g.naam;
        if (uit) {
            EXPECT_EQ(uit->pad, *g.pad) << g.naam;
            EXPECT_EQ(uit->grootte, 7u) << g.naam;
        }
    }
}

TEST(NasPrullenbak, DepthLinksAndLabels) {
    hulp::TijdelijkeMap tmp;
    const auto bak = tmp / "#recycle";
    hulp::schrijf_tekst(bak / "a.TXT", "aaa");
    hulp::schrijf_tekst(bak / "x/y/b.doc", "bb");
    fs::create_directories(tmp / "elders/geheim");
    hulp::schrijf_tekst(tmp / "elders/geheim/niet.txt", "mag niet gelezen worden");
    fs::create_directory_symlink(tmp / "elders", bak / "koppeling");
    // Files at 40 folder levels below the recycle folder count; at 41 not.
    fs::path diep = bak;
    for (int i = 1; i <= 41; ++i) {
        diep /= "d";
        if (i == 40) hulp::schrijf_tekst(diep / "op40.txt", "40");
    }
    hulp::schrijf_tekst(diep / "op41.txt", "41");

    std::vector<kern::Vondst> uit;
    std::atomic<bool> stop{false};
    kern::nas_prullenbak(bak.string(), bak.string(), "\\\\nas\\deel\\#recycle", uit, stop, 0);
    std::map<std::string, const kern::Vondst*> per_naam;
    for (const auto& v : uit) per_naam[v.naam] = &v;
    EXPECT_EQ(per_naam.size(), 4u);
    ASSERT_TRUE(per_naam.count("a.TXT"));
    EXPECT_EQ(per_naam["a.TXT"]->map, "\\\\nas\\deel\\#recycle");
    EXPECT_EQ(per_naam["a.TXT"]->ext, "txt");
    EXPECT_EQ(per_naam["a.TXT"]->opm, "prullenbak van de NAS");
    EXPECT_EQ(per_naam["a.TXT"]->grootte, 3u);
    EXPECT_GT(per_naam["a.TXT"]->gewijzigd, 1'600'000'000);
    EXPECT_EQ(per_naam["b.doc"]->map, "\\\\nas\\deel\\#recycle\\x\\y");
    // The link is one result and nothing behind it is listed.
    ASSERT_TRUE(per_naam.count("koppeling"));
    EXPECT_EQ(pad_van(*per_naam["koppeling"]), (bak / "koppeling").string());
    EXPECT_FALSE(per_naam.count("niet.txt"));
    EXPECT_TRUE(per_naam.count("op40.txt"));
    EXPECT_FALSE(per_naam.count("op41.txt"));

    std::vector<kern::Vondst> gestopt;
    stop = true;
    kern::nas_prullenbak(bak.string(), bak.string(), "x", gestopt, stop, 0);
    EXPECT_TRUE(gestopt.empty());
}

TEST(DoorzoekMap, RecycleFoldersOfFolderAndParentThenSnapshots) {
    hulp::TijdelijkeMap tmp;
    const auto deel = tmp / "deel";
    const auto sub = deel / "werk";
    hulp::schrijf_tekst(sub / "nog.txt", "live");
    hulp::schrijf_tekst(sub / "@Recycle/c.pdf", "pdf");
    fs::create_directories(deel / "#recycle");  // empty: still counted
    hulp::schrijf_tekst(deel / "Network Trash Folder/d.png", "png");
    hulp::schrijf_tekst(deel / "#recycle-bin", "a file, not a folder");
    // Two snapshots of the share root: the scanned folder's old states lie below their entries.
    hulp::schrijf_tekst(deel / "#snapshot/GMT+01_2024-03-05/werk/oud.txt", "oud 1");
    hulp::schrijf_tekst(deel / "#snapshot/GMT+01_2024-03-05/werk/nog.txt", "ook live");
    hulp::schrijf_tekst(deel / "#snapshot/GMT+01_2024-03-04/werk/oud.txt", "oud 2");
    hulp::schrijf_tekst(deel / "#snapshot/GMT+01_2024-03-04/werk/map/ouder.txt", "oud 3");
    hulp::schrijf_tekst(deel / "#snapshot/een-bestand", "geen map");
    // Links as recycle folder or snapshot are not walked: their files would be read through them.
    hulp::schrijf_tekst(tmp / "elders/werk/via-link.txt", "x");
    fs::create_directory_symlink(tmp / "elders", sub / ".recycle");
    fs::create_directory_symlink(tmp / "elders", deel / "#snapshot/GMT+01_2024-03-06");

    Opnemer op;
    std::atomic<bool> stop{false};
    auto telling = kern::doorzoek_map(sub.string(), stop, op.melder());
    EXPECT_EQ(telling.prullenbakken, 3u);
    EXPECT_EQ(telling.momentopnamen, 2u);

    ASSERT_GE(op.meldingen.size(), 3u);
    EXPECT_EQ(op.meldingen[0].voortgang.tekst, "prullenbak @Recycle");
    EXPECT_EQ(op.meldingen[0].voortgang.fase, "versies");
    EXPECT_EQ(op.meldingen[0].voortgang.promille, 300u);
    EXPECT_EQ(op.meldingen[0].voortgang.gevonden, 1u);
    ASSERT_EQ(op.meldingen[0].batch.size(), 1u);
    EXPECT_EQ(op.meldingen[0].batch[0].map, sub.string() + "\\@Recycle");
    EXPECT_EQ(op.meldingen[1].voortgang.tekst, "prullenbak #recycle");
    EXPECT_TRUE(op.meldingen[1].batch.empty());
    EXPECT_EQ(op.meldingen[2].voortgang.tekst, "prullenbak Network Trash Folder");
    EXPECT_EQ(op.meldingen[2].voortgang.gevonden, 2u);

    std::vector<kern::Vondst> versies;
    for (size_t i = 3; i < op.meldingen.size(); ++i) {
        EXPECT_EQ(op.meldingen[i].voortgang.fase, "versies");
        EXPECT_EQ(op.meldingen[i].voortgang.promille, 500u);
        for (auto& v : op.meldingen[i].batch) versies.push_back(std::move(v));
    }
    // The subfolder is walked when its entry comes, before the folder's own report. oud.txt comes once,
    // from the first snapshot listed (equal times keep listing order); nog.txt is live.
    ASSERT_EQ(versies.size(), 2u);
    EXPECT_EQ(versies[0].naam, "ouder.txt");
    EXPECT_EQ(versies[0].map, sub.string() + "\\map");
    EXPECT_EQ(versies[0].herkomst, kern::Herkomst::Versie);
    EXPECT_EQ(versies[1].naam, "oud.txt");
    EXPECT_EQ(versies[1].opm, "vorige versie GMT+01_2024-03-04");
    EXPECT_EQ(versies[1].map, sub.string());
    EXPECT_EQ(hulp::lees_bestand(pad_van(versies[1])), (std::vector<uint8_t>{'o', 'u', 'd', ' ', '2'}));
}

TEST(DoorzoekMap, AMountRootHasNoParent) {
    if (!hulp::is_root()) GTEST_SKIP() << "mount vraagt root";
    hulp::TijdelijkeMap tmp;
    hulp::schrijf_tekst(tmp / "#recycle/buiten.txt", "x");
    fs::create_directories(tmp / "nas");
    ASSERT_EQ(hulp::voer_uit({"mount", "-t", "tmpfs", "-o", "size=1m", "tmpfs", (tmp / "nas").string()}).status, 0);
    hulp::schrijf_tekst(tmp / "nas/.recycle/binnen.txt", "y");
    Opnemer op;
    std::atomic<bool> stop{false};
    auto telling = kern::doorzoek_map((tmp / "nas").string(), stop, op.melder());
    hulp::voer_uit({"umount", (tmp / "nas").string()});
    EXPECT_EQ(telling.prullenbakken, 1u);
    ASSERT_EQ(op.meldingen.size(), 1u);
    ASSERT_EQ(op.meldingen[0].batch.size(), 1u);
    EXPECT_EQ(op.meldingen[0].batch[0].naam, "binnen.txt");
}

}  // namespace
