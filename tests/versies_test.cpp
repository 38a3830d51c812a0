// Shadow copies: the lister's lines and their parsing, SMB snapshot answers and tokens, and the walk
// of snapper-layout snapshots of a mapped drive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "hulp/hulp.hpp"
#include "kern/tekst.hpp"
#include "kern/versies.hpp"
#include "platform/momentopnamen.hpp"
#include "platform/opslag.hpp"

namespace {

namespace fs = std::filesystem;

void snapshot(const fs::path& wortel, int nummer, const std::string& datum) {
    auto map = wortel / ".snapshots" / std::to_string(nummer);
    fs::create_directories(map / "snapshot");
    hulp::schrijf_tekst(map / "info.xml", "<?xml version=\"1.0\"?>\n<snapshot>\n  <type>single</type>\n  <num>" +
                                  std::to_string(nummer) + "</num>\n  <date>" + datum +
                                  "</date>\n  <description>test</description>\n</snapshot>\n");
}

TEST(SchaduwkopieRegels, OnlyThreePartLinesOfThisVolume) {
    const std::string uit =
        "\\\\?\\Volume{ABC}\\|/snap/1|1709634030\r\n"
        "  \\\\?\\volume{abc}\\|/snap/2|+12  \n"
        "\\\\?\\Volume{abc}\\|/snap/3|nope\n"
        "\\\\?\\Volume{abc}\\|/snap/4|99999999999999999999\n"
        "\\\\?\\Volume{abc}\\|/snap/5|-3\n"
        "\\\\?\\Volume{abc}\\|/snap/6|+-5\n"
        "\\\\?\\Volume{abc}\\|/snap/7|-+5\n"
        "\\\\?\\Volume{def}\\|/snap/x|1\n"
        "\\\\?\\Volume{abc}\\|/snap/x\n"
        "\\\\?\\Volume{abc}\\|/snap/x|1|2\n"
        "\n";
    auto kopieen = kern::lees_schaduwkopie_regels(uit, "\\\\?\\volume{abc}\\");
    ASSERT_EQ(kopieen.size(), 7u);
    // One sign at most: "+-5" and "-+5" are not numbers.
    const std::vector<std::pair<std::string, int64_t>> verwacht{
        {"/snap/1/", 1709634030}, {"/snap/2/", 12}, {"/snap/3/", 0}, {"/snap/4/", 0}, {"/snap/5/", -3},
        {"/snap/6/", 0},          {"/snap/7/", 0}};
    for (size_t i = 0; i < verwacht.size(); ++i) {
        EXPECT_EQ(kopieen[i].pad, verwacht[i].first);
        EXPECT_EQ(kopieen[i].tijd, verwacht[i].second);
        EXPECT_EQ(kopieen[i].naam, "");
    }
    EXPECT_TRUE(kern::lees_schaduwkopie_regels("", "x").empty());
}

TEST(SmbMomentopnamen, TokensAndTimes) {
    struct Geval {
        std::string token;
        int64_t tijd;
    };
    for (auto g : {Geval{"@GMT-2024.03.05-10.20.30", 1709634030}, Geval{"@GMT-2024.03.05", 0},
                   Geval{"@GMT-1970.01.01-00.00.00", 0}, Geval{"@GMT-2024.13.05-10.20.30", 0},
                   Geval{"@GMT-2024.x.03.05-10.20.30", 1709634030}, Geval{"@GMT-99999999999999999999.1.1-0.0.0", 0}}) {
        EXPECT_EQ(kern::gmt_tijd(g.token), g.tijd) << g.token;
    }
    // The ioctl's answer: count, count returned, array size, then NUL-separated UTF-16 tokens.
    auto antwoord = [](const std::u16string& lijst, uint32_t grootte) {
        std::vector<uint8_t> d{2, 0, 0, 0, 2, 0, 0, 0};
        for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(grootte >> (8 * i)));
        for (char16_t c : lijst) {
            d.push_back(static_cast<uint8_t>(c));
            d.push_back(static_cast<uint8_t>(c >> 8));
        }
        return d;
    };
    std::u16string lijst = u"@GMT-2024.03.05-10.20.30";
    lijst += u'\0';
    lijst += u"anders";
    lijst += u'\0';
    lijst += u"@GMT-";
    lijst += u'\0';
    lijst += u"@GMT-2023.01.01-00.00.00";
    lijst += u'\0';
    lijst += u'\0';
    auto tokens = kern::smb_tokens(antwoord(lijst, static_cast<uint32_t>(lijst.size() * 2)));
    EXPECT_EQ(tokens, (std::vector<std::string>{"@GMT-2024.03.05-10.20.30", "@GMT-", "@GMT-2023.01.01-00.00.00"}));
    // An array size beyond the answer is cut at its end; a short answer gives nothing.
    EXPECT_EQ(kern::smb_tokens(antwoord(u"@GMT-1", 0xFFFFFFFF)), std::vector<std::string>{"@GMT-1"});
    EXPECT_EQ(kern::smb_tokens(antwoord(lijst, 8)), std::vector<std::string>{});
    EXPECT_TRUE(kern::smb_tokens(std::vector<uint8_t>(11, 0)).empty());
    // A folder that is not on an SMB mount asks nothing.
    EXPECT_FALSE(platform::smb_momentopnamen_vraag(fs::temp_directory_path().string()));
}

TEST(KopieDatum, CivilDateInUtc) {
    EXPECT_EQ(kern::kopie_datum(0), "01-01-1970");
    EXPECT_EQ(kern::kopie_datum(1709634030), "05-03-2024");
    EXPECT_EQ(kern::kopie_datum(-1), "31-12-1969");
    EXPECT_EQ(kern::kopie_datum(951782400), "29-02-2000");
}

TEST(SnapperTijd, DateOfInfoXml) {
    EXPECT_EQ(platform::snapper_tijd("<date>2024-03-05 10:20:30</date>"), 1709634030);
    EXPECT_FALSE(platform::snapper_tijd("<date>gisteren</date>"));
    EXPECT_FALSE(platform::snapper_tijd("<num>1</num>"));
}

// Drive E: of a map: a live folder with snapper snapshots, its volume named by an NTFS image's UUID;
// drive F: with snapshots of its own (another volume) that E:'s walk must not see.
struct KopieKaart {
    hulp::TijdelijkeMap tmp;
    fs::path live;
    KopieKaart() {
        live = tmp / "live";
        fs::create_directories(tmp / "kaart");
        fs::create_directories(live);
        fs::create_directory_symlink(live, tmp / "kaart/e:");
        fs::create_symlink(hulp::fixture("ntfs-vol.img"), tmp / "kaart/e::");
        fs::create_directories(tmp / "ander");
        fs::create_directory_symlink(tmp / "ander", tmp / "kaart/f:");
        fs::create_symlink(hulp::fixture("fat32.img"), tmp / "kaart/f::");

        hulp::schrijf_tekst(live / "Users/Jan/nog.txt", "live");
        snapshot(live, 1, "2024-01-01 08:00:00");
        snapshot(live, 2, "2024-03-05 10:20:30");
        snapshot(live, 3, "2023-06-01 00:00:00");
        auto s1 = live / ".snapshots/1/snapshot", s2 = live / ".snapshots/2/snapshot", s3 = live / ".snapshots/3/snapshot";
        hulp::schrijf_tekst(s1 / "Users/Jan/a.txt", "oud");
        hulp::schrijf_tekst(s2 / "Users/Jan/A.TXT", "nieuwer");
        hulp::schrijf_tekst(s2 / "Users/Jan/nog.txt", "anders dan live");
        hulp::schrijf_tekst(s2 / "Users/Jan/leeg.txt", "");
        hulp::schrijf_tekst(s1 / "Users/Jan/leeg.txt", "later niet leeg");
        hulp::schrijf_tekst(s2 / "Users/Jan/AppData/x.ini", "x");
        hulp::schrijf_tekst(s2 / "WINDOWS/sys.dll", "x");
        hulp::schrijf_tekst(s2 / "Windows2/y.txt", "y");
        hulp::schrijf_tekst(s2 / "#tmp/z.txt", "z");
        hulp::schrijf_tekst(s2 / "@eaDir/z.txt", "z");
        hulp::schrijf_tekst(s2 / "wortel.txt", "w");
        fs::create_directory_symlink(s1 / "Users", s2 / "koppeling");
        hulp::schrijf_tekst(s3 / "Users/Piet/p.txt", "p");
        fs::create_directories(live / ".snapshots/4/snapshot");  // no info.xml: not a snapshot
        hulp::schrijf_tekst(live / ".snapshots/4/snapshot/q.txt", "q");
        snapshot(tmp / "ander", 1, "2024-03-06 00:00:00");
        hulp::schrijf_tekst(tmp / "ander/.snapshots/1/snapshot/Users/Jan/vreemd.txt", "v");
    }
};

std::vector<kern::Vondst> alles(const std::vector<std::pair<kern::Voortgang, std::vector<kern::Vondst>>>& meldingen) {
    std::vector<kern::Vondst> uit;
    for (const auto& [v, batch] : meldingen) {
        for (const auto& r : batch) uit.push_back(kern::kloon_vondst(r));
    }
    return uit;
}

TEST(VorigeVersies, WalksSnapperSnapshotsNewestFirst) {
    KopieKaart kaart;
    hulp::Omgeving map("NORVI_SCHIJVEN", (kaart.tmp / "kaart").c_str());

    // The lister's lines name E:'s volume by its file system's UUID.
    auto volume = platform::volume_naam(*platform::station('E'));
    ASSERT_TRUE(volume);
    const std::string regels = platform::schaduwkopie_regels();
    EXPECT_NE(regels.find(*volume + "|" + (kaart.live / ".snapshots/2/snapshot").string() + "|1709634030\n"),
              std::string::npos)
        << regels;

    std::vector<std::pair<kern::Voortgang, std::vector<kern::Vondst>>> meldingen;
    auto melder = [&](kern::Voortgang v, std::vector<kern::Vondst> b) { meldingen.emplace_back(std::move(v), std::move(b)); };
    std::atomic<bool> stop{false};
    EXPECT_EQ(kern::vorige_versies('e', "", stop, melder), 3u);
    auto gevonden = alles(meldingen);
    std::map<std::string, kern::Vondst> per_naam;
    for (auto& v : gevonden) per_naam.emplace(v.map + "\\" + v.naam, kern::kloon_vondst(v));

    std::vector<std::string> namen;
    for (const auto& [k, v] : per_naam) namen.push_back(k);
    EXPECT_EQ(namen, (std::vector<std::string>{"\\Users\\Jan\\A.TXT", "\\Users\\Piet\\p.txt", "\\Windows2\\y.txt",
                                               "\\wortel.txt"}));
    const auto& a = per_naam["\\Users\\Jan\\A.TXT"];
    EXPECT_EQ(a.opm, "vorige versie 05-03-2024");
    EXPECT_EQ(a.grootte, 7u);
    EXPECT_EQ(a.ext, "txt");
    EXPECT_EQ(a.herkomst, kern::Herkomst::Versie);
    EXPECT_EQ(std::get<kern::Pad>(a.inhoud).pad, (kaart.live / ".snapshots/2/snapshot/Users/Jan/A.TXT").string());
    EXPECT_EQ(per_naam["\\Users\\Piet\\p.txt"].opm, "vorige versie 01-06-2023");
    EXPECT_EQ(per_naam["\\wortel.txt"].map, "");

    for (const auto& [v, batch] : meldingen) {
        EXPECT_EQ(v.fase, "versies");
        EXPECT_EQ(v.promille, 500u);
        EXPECT_FALSE(batch.empty());
        EXPECT_EQ(v.tekst.substr(v.tekst.find(' ')), " bestanden bekeken");
    }
    EXPECT_EQ(meldingen.back().first.gevonden, 4u);

    // Limited to "Users".
    meldingen.clear();
    EXPECT_EQ(kern::vorige_versies('E', "Users", stop, melder), 3u);
    for (const auto& v : alles(meldingen)) EXPECT_EQ(v.map.rfind("\\Users", 0), 0u) << v.map;
    EXPECT_EQ(alles(meldingen).size(), 2u);

    // A set stop flag: nothing walked, the copies still counted.
    meldingen.clear();
    stop = true;
    EXPECT_EQ(kern::vorige_versies('E', "", stop, melder), 3u);
    EXPECT_TRUE(meldingen.empty());
}

TEST(VorigeVersies, NoVolumeNameOrNoCopies) {
    hulp::TijdelijkeMap tmp;
    fs::create_directories(tmp / "kaart");
    fs::create_directories(tmp / "leeg");
    fs::create_directory_symlink(tmp / "leeg", tmp / "kaart/e:");
    fs::create_symlink(hulp::fixture("ntfs-vol.img"), tmp / "kaart/e::");
    fs::create_directory_symlink(tmp / "leeg", tmp / "kaart/g:");
    fs::create_symlink(hulp::fixture("leeg.img"), tmp / "kaart/g::");
    hulp::Omgeving map("NORVI_SCHIJVEN", (tmp / "kaart").c_str());
    int oproepen = 0;
    auto melder = [&](kern::Voortgang, std::vector<kern::Vondst>) { ++oproepen; };
    std::atomic<bool> stop{false};
    EXPECT_EQ(kern::vorige_versies('E', "", stop, melder), 0u);
    EXPECT_EQ(kern::vorige_versies('G', "", stop, melder), 0u);
    EXPECT_EQ(kern::vorige_versies('Z', "", stop, melder), 0u);
    EXPECT_EQ(oproepen, 0);
}

TEST(DoorloopSchaduwkopie, QuietFoldersReportEvery2000Entries) {
    hulp::TijdelijkeMap tmp;
    for (int m = 0; m < 4; ++m) {
        for (int i = 0; i < 999; ++i) hulp::schrijf_tekst(tmp / "kopie" / ("m" + std::to_string(m)) / ("f" + std::to_string(i)), "x");
        for (int i = 0; i < 999; ++i) hulp::schrijf_tekst(tmp / "live" / ("m" + std::to_string(m)) / ("f" + std::to_string(i)), "x");
    }
    kern::KopieWandeling staat;
    std::vector<uint64_t> bij;
    auto melder = [&](kern::Voortgang v, std::vector<kern::Vondst> b) {
        EXPECT_TRUE(b.empty());
        bij.push_back(staat.bekeken);
        EXPECT_EQ(v.tekst, std::to_string(staat.bekeken) + " bestanden bekeken");
    };
    std::atomic<bool> stop{false};
    kern::doorloop_schaduwkopie(kern::Schaduwkopie{(tmp / "kopie").string(), "x", 0}, "", (tmp / "live").string(), "\\",
                                staat, stop, melder);
    // 4 folders of 999 files each end at 1000, 2000, 3000 and 4000 entries; the root ends at 4000 too.
    // Only the ends on a multiple of 2000 report.
    EXPECT_EQ(staat.bekeken, 4000u);
    EXPECT_EQ(bij, (std::vector<uint64_t>{2000, 4000, 4000}));
}

}  // namespace
