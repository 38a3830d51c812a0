// The quick scan and the restore against the builder's volumes: every planted file that was deleted
// is listed with the folder, state, intact share, note, first cluster and time its manifest gives, and
// every intact one comes back byte for byte. The source stays unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kern/herstel.hpp"
#include "kern/scan.hpp"
#include "ntfs_hulp.hpp"

namespace {

namespace fs = std::filesystem;

// One manifest row, its columns converted once here so that the comparison works on typed values.
struct Geplant {
    std::string map, naam, sha256, staat, opm, plek, kenmerken;
    uint64_t grootte = 0;
    bool gewist = false;
    int intact = 0;
    int64_t gewijzigd = 0;
    bool echt = true;  // the bytes at the file's runs are still the original ones
};

// A tab at the very end adds no empty field: "a\tb\t" gives two fields, not three. A row whose
// last column is empty therefore comes out one short, which lees_manifest evens out.
std::vector<std::string> velden_van(const std::string& regel) {
    std::vector<std::string> v;
    std::stringstream s(regel);
    std::string veld;
    while (std::getline(s, veld, '\t')) v.push_back(veld);
    return v;
}

// Columns are found by their header names.
std::vector<Geplant> lees_manifest(const fs::path& pad) {
    std::ifstream in(pad);
    std::string regel;
    std::getline(in, regel);
    auto kop = velden_van(regel);
    // An unknown name gives kop.size(), one past the last column.
    auto kolom = [&](const char* naam) { return static_cast<size_t>(std::find(kop.begin(), kop.end(), naam) - kop.begin()); };
    std::vector<Geplant> uit;
    while (std::getline(in, regel)) {
        auto v = velden_van(regel);
        // Fills up dropped empty fields and adds one spare empty slot at index kop.size(), where a
        // column missing from the header ends up. Such a text column reads as "", while a number
        // column makes std::stoull or its kin throw.
        v.resize(kop.size() + 1);
        auto veld = [&](const char* naam) { return v[std::min(kolom(naam), kop.size())]; };
        Geplant p;
        p.map = veld("map");
        p.naam = veld("naam");
        p.sha256 = veld("sha256");
        p.staat = veld("staat");
        p.opm = veld("opm");
        p.plek = veld("plek");
        p.kenmerken = veld("kenmerken");
        p.grootte = std::stoull(veld("grootte"));
        p.gewist = veld("gewist") == "1";
        p.intact = std::stoi(veld("intact"));
        p.gewijzigd = std::stoll(veld("gewijzigd"));
        // Only "nee" clears it; "-" and an absent column leave it true.
        p.echt = veld("echt") != "nee";
        uit.push_back(std::move(p));
    }
    return uit;
}

std::string staat_woord(kern::Staat s) { return std::string(kern::woord(s)); }

// Scans the volume at `begin` of the image through the scan driver and checks it against the manifest.
void vergelijk(const std::string& fixture, uint64_t begin) {
    fs::path beeld = hulp::fixture(fixture);
    auto planten = lees_manifest(hulp::fixture(fixture + ".manifest"));
    ASSERT_FALSE(planten.empty());
    std::string hash_voor = hulp::sha256(beeld);
    auto geheel = ntfs_hulp::open_beeld(beeld);
    auto bron = kern::bron_venster(geheel, begin, geheel.lengte);

    std::vector<kern::Vondst> lijst;
    std::atomic<bool> stop{false};
    // The results may come in several calls, so each batch is appended to the list.
    auto fout = kern::doorzoek_bron(bron, {}, stop, [&](kern::Voortgang, std::vector<kern::Vondst> p) {
        for (auto& v : p) lijst.push_back(std::move(v));
    });
    ASSERT_FALSE(fout) << *fout;

    auto vind = [&](const Geplant& p) {
        // The name alone is not enough, as two folders can hold files of the same name.
        return std::find_if(lijst.begin(), lijst.end(), [&](const kern::Vondst& v) { return v.naam == p.naam && v.map == p.map; });
    };
    hulp::TijdelijkeMap doel;
    size_t verwacht = 0;
    for (const auto& p : planten) {
        auto gevonden = vind(p);
        // A live file must not be listed, nor a deleted one with state "-": its record was reused
        // or wiped, or the file was empty.
        if (!p.gewist || p.staat == "-") {
            EXPECT_EQ(gevonden, lijst.end()) << fixture << ": " << p.map << "\\" << p.naam << " hoort er niet bij";
            continue;
        }
        ++verwacht;
        // Must stop here when nothing was found, because the iterator is dereferenced next.
        ASSERT_NE(gevonden, lijst.end()) << fixture << ": " << p.map << "\\" << p.naam;
        const kern::Vondst& v = *gevonden;
        std::string wie = fixture + ": " + p.map + "\\" + p.naam;
        EXPECT_EQ(staat_woord(v.staat), p.staat) << wie;
        EXPECT_EQ(v.intact, p.intact) << wie;
        EXPECT_EQ(v.opm, p.opm) << wie;
        EXPECT_EQ(v.grootte, p.grootte) << wie;
        EXPECT_EQ(v.gewijzigd, p.gewijzigd) << wie;
        EXPECT_EQ(v.plek ? std::to_string(*v.plek) : "-", p.plek) << wie;
        // A file can be "goed" by the bitmap while a later, since deleted, file overwrote its
        // clusters. Its hash could not match, so only rows with the original bytes are restored.
        if (p.staat != "goed" || !p.echt) continue;
        auto t = kern::herstel_naar_map(bron, v, doel.pad.string(), true);
        ASSERT_TRUE(t) << wie << ": " << t.error();
        EXPECT_EQ(hulp::sha256(t->pad), p.sha256) << wie;
        // The manifest holds Unix seconds, and the file clock may have another epoch, so the time
        // is converted before comparing.
        EXPECT_EQ(fs::last_write_time(t->pad),
                  std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(p.gewijzigd))))
            << wie;
    }
    // The loop only looks up rows of the manifest; this count also catches results that no row
    // names and files listed twice.
    EXPECT_EQ(lijst.size(), verwacht) << fixture;
    EXPECT_EQ(hulp::sha256(beeld), hash_voor) << fixture;
}

// Reads the volume's start in the image from the text file beside it, as a decimal number.
uint64_t begin_van(const std::string& fixture) {
    std::ifstream in(hulp::fixture(fixture + ".begin"));
    uint64_t begin = 0;
    in >> begin;
    return begin;
}

// The first two images are scanned from their first byte, the partitioned ones from the start in
// their .begin file.
TEST(Manifest, GewistVolume) { vergelijk("ntfs-gewist.img", 0); }
TEST(Manifest, BrokkenMetAttribuutlijst) { vergelijk("ntfs-brokken.img", 0); }
TEST(Manifest, TweedePartitieVanMbr) { vergelijk("mbr-ntfs2.img", begin_van("mbr-ntfs2.img")); }
TEST(Manifest, TweedePartitieVanGpt) { vergelijk("gpt-ntfs2.img", begin_van("gpt-ntfs2.img")); }

}  // namespace
