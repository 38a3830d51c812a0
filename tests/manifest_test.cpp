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

struct Geplant {
    std::string map, naam, sha256, staat, opm, plek, kenmerken;
    uint64_t grootte = 0;
    bool gewist = false;
    int intact = 0;
    int64_t gewijzigd = 0;
    uint64_t record = 0;
};

std::vector<Geplant> lees_manifest(const fs::path& pad) {
    std::ifstream in(pad);
    std::string regel;
    std::getline(in, regel);  // header
    std::vector<Geplant> uit;
    while (std::getline(in, regel)) {
        std::vector<std::string> v;
        std::stringstream s(regel);
        std::string veld;
        while (std::getline(s, veld, '\t')) v.push_back(veld);
        v.resize(12);
        uit.push_back({v[0], v[1], v[3], v[5], v[7], v[9], v[11], std::stoull(v[2]), v[4] == "1", std::stoi(v[6]),
                       std::stoll(v[10]), std::stoull(v[8])});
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
    auto fout = kern::doorzoek_bron(bron, false, false, false, stop, [&](kern::Voortgang, std::vector<kern::Vondst> p) {
        for (auto& v : p) lijst.push_back(std::move(v));
    });
    ASSERT_FALSE(fout) << *fout;

    auto vind = [&](const Geplant& p) {
        return std::find_if(lijst.begin(), lijst.end(), [&](const kern::Vondst& v) { return v.naam == p.naam && v.map == p.map; });
    };
    // A deleted file whose free clusters a later file took and gave up again is judged intact by the
    // bitmap, but holds the later file's bytes: its original cannot come back.
    auto later_overschreven = [&](const Geplant& p, const kern::Vondst& v) {
        uint64_t cluster = *v.plek / std::get<kern::Stukken>(v.inhoud).clustergrootte;
        for (const auto& q : planten) {
            if (q.record <= p.record) continue;
            auto w = vind(q);
            if (w == lijst.end() || !std::holds_alternative<kern::Stukken>(w->inhoud)) continue;
            for (const auto& s : std::get<kern::Stukken>(w->inhoud).stukken)
                if (s.aanwezig && cluster >= s.lcn && cluster - s.lcn < s.aantal) return true;
        }
        return false;
    };
    hulp::TijdelijkeMap doel;
    size_t verwacht = 0;
    for (const auto& p : planten) {
        // The builder's compressed file carries no compression flag on disk; the compressed case is
        // covered on an ntfs-3g volume in the quick-scan tests.
        if (p.kenmerken.find("gecomprimeerd") != std::string::npos) {
            verwacht += p.gewist;
            continue;
        }
        auto gevonden = vind(p);
        if (!p.gewist || p.staat == "-") {
            EXPECT_EQ(gevonden, lijst.end()) << fixture << ": " << p.map << "\\" << p.naam << " hoort er niet bij";
            continue;
        }
        ++verwacht;
        ASSERT_NE(gevonden, lijst.end()) << fixture << ": " << p.map << "\\" << p.naam;
        const kern::Vondst& v = *gevonden;
        std::string wie = fixture + ": " + p.map + "\\" + p.naam;
        EXPECT_EQ(staat_woord(v.staat), p.staat) << wie;
        EXPECT_EQ(v.intact, p.intact) << wie;
        EXPECT_EQ(v.opm, p.opm) << wie;
        EXPECT_EQ(v.grootte, p.grootte) << wie;
        EXPECT_EQ(v.gewijzigd, p.gewijzigd) << wie;
        EXPECT_EQ(v.plek ? std::to_string(*v.plek) : "-", p.plek) << wie;
        if (p.staat != "goed" || (v.plek && later_overschreven(p, v))) continue;
        auto t = kern::herstel_naar_map(bron, v, doel.pad.string(), true);
        ASSERT_TRUE(t) << wie << ": " << t.error();
        EXPECT_EQ(hulp::sha256(t->pad), p.sha256) << wie;
        EXPECT_EQ(fs::last_write_time(t->pad),
                  std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(p.gewijzigd))))
            << wie;
    }
    EXPECT_EQ(lijst.size(), verwacht) << fixture;
    EXPECT_EQ(hulp::sha256(beeld), hash_voor) << fixture;
}

uint64_t begin_van(const std::string& fixture) {
    std::ifstream in(hulp::fixture(fixture + ".begin"));
    uint64_t begin = 0;
    in >> begin;
    return begin;
}

TEST(Manifest, GewistVolume) { vergelijk("ntfs-gewist.img", 0); }
TEST(Manifest, BrokkenMetAttribuutlijst) { vergelijk("ntfs-brokken.img", 0); }
TEST(Manifest, TweedePartitieVanMbr) { vergelijk("mbr-ntfs2.img", begin_van("mbr-ntfs2.img")); }
TEST(Manifest, TweedePartitieVanGpt) { vergelijk("gpt-ntfs2.img", begin_van("gpt-ntfs2.img")); }

}  // namespace
