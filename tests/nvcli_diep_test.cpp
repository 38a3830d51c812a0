// nvcli's deep scan of an image with files of every family planted in random bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <fmt/format.h>

#include "hulp/hulp.hpp"
#include "kern/bron.hpp"
#include "kern/carve/diep.hpp"
#include "kern/mod.hpp"

namespace {

// One line of geplant.lijst. pad is relative to the fixtures folder, plek and lengte are the
// file's byte offset and size in the image, and woord serves both as the extension and as the word
// expected after the listed path.
struct Geplant {
    std::string pad, woord;
    uint64_t plek = 0, lengte = 0;
};

// The fields are split on white space, so a path in the list cannot hold a blank, and reading
// stops at the first line that does not parse. The order of the list matters: the tests number the
// files and pair them with the output by it.
std::vector<Geplant> geplant() {
    std::ifstream in(hulp::fixture("geplant.lijst"));
    std::vector<Geplant> uit;
    Geplant g;
    while (in >> g.pad >> g.plek >> g.lengte >> g.woord) uit.push_back(g);
    return uit;
}

std::string nvcli() { return (hulp::bouwmap() / "src/bin/nvcli/nvcli").string(); }

}  // namespace

// Output lines are paired with the list by position. One hit too many stops at the ASSERT_LT, a
// missing one shows as an uneven pair or in the final count, and a hit out of order fails on its
// size, word or offset.
TEST(NvcliDiep, ElkGeplantBestandMetNaamMapEnLengte) {
    auto bestanden = geplant();
    auto img = hulp::fixture("geplant.img").string();
    auto uit = hulp::voer_uit({nvcli(), img, "diep"});
    ASSERT_EQ(uit.status, 0) << uit.fout;

    // "  12 Diep Onbekend   0%     203503 \Diepe scan\Ontwerp\EPS_00001.eps gevonden op 0.0 MB"
    const std::regex regel(R"(^ *(\d+) Diep Onbekend   0% +(\d+) (\\Diepe scan\\[^\\]+)\\(([A-Z0-9]+)_(\d{5,})\.([a-z0-9]+)) (.*)$)");
    std::istringstream regels(uit.uit);
    std::vector<std::string> opgeslagen;
    for (std::string r; std::getline(regels, r);) opgeslagen.push_back(r);
    std::map<std::string, int> volgnummers;
    size_t i = 0;
    for (const std::string& r : opgeslagen) {
        // The match holds iterators into r, so r has to be a reference to a stored line and not a
        // temporary string.
        std::smatch m;
        // Lines of another shape, such as the partition line, are passed over without using up a
        // planted file.
        if (!std::regex_match(r, m, regel)) continue;
        ASSERT_LT(i, bestanden.size()) << r;
        const Geplant& g = bestanden[i];
        EXPECT_EQ(std::stoul(m[1]), i + 1) << r;  // no quick scan here: ids from 1
        EXPECT_EQ(std::stoull(m[2]), g.lengte) << g.pad;
        EXPECT_EQ(m[7].str(), g.woord) << g.pad;
        std::string hoofd = g.woord;
        // The cast to unsigned char is needed because toupper is undefined for a negative char.
        for (char& c : hoofd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(m[5].str(), hoofd) << g.pad;
        // Numbers run per extension and not over the whole list: the first eps is EPS_00001 and a
        // jpg after it is again number 1. The map starts a new word at 0, so the increment gives
        // 1.
        EXPECT_EQ(std::stoi(m[6]), ++volgnummers[g.woord]) << g.pad;
        EXPECT_EQ(m[3].str(), kern::diepe_map(kern::soort_van(g.woord))) << g.pad;
        EXPECT_EQ(m[8].str(), kern::plek_tekst(g.plek)) << g.pad;
        ++i;
    }
    EXPECT_EQ(i, bestanden.size());
    EXPECT_NE(uit.fout.find("[diep] 1000 \u2030 gevonden " + std::to_string(bestanden.size())), std::string::npos);
}

// A deleted JPEG whose file record was wiped lies in free clusters of an NTFS volume: only the deep
// scan finds it, numbered on from the quick scan, with exactly its bytes; the deleted JPEG that the
// quick scan found intact is not listed a second time.
TEST(NvcliDiep, NtfsVrijeClustersNaDeSnelleScan) {
    auto img = hulp::fixture("ntfs-gewist.img");
    std::ifstream manifest(hulp::fixture("ntfs-gewist.img.manifest"));
    struct Rij {
        std::string naam, sha, staat, plek, kenmerken;
        uint64_t grootte = 0;
    };
    std::vector<Rij> rijen;
    std::string regel;
    std::getline(manifest, regel);  // header
    while (std::getline(manifest, regel)) {
        std::vector<std::string> v;
        std::stringstream ss(regel);
        for (std::string veld; std::getline(ss, veld, '\t');) v.push_back(veld);
        // getline yields no field after a trailing tab, so a row whose last columns are empty
        // comes out short. Filling up to 13 fields keeps v[12] within bounds.
        v.resize(13);
        // grootte is the last member, so column 2 closes the initializer, out of column order.
        rijen.push_back({v[1], v[3], v[5], v[10], v[12], std::stoull(v[2])});
    }
    const Rij* gewist = nullptr;
    // The pointer stays valid because rijen no longer grows from here on.
    for (const Rij& r : rijen)
        if (r.naam.ends_with(".jpg") && r.kenmerken.find("recordgewist") != std::string::npos) gewist = &r;
    ASSERT_TRUE(gewist);

    for (const char* vrij : {"vrij", "-"}) {
        auto uit = hulp::voer_uit({nvcli(), img.string(), "diep", vrij});
        ASSERT_EQ(uit.status, 0) << uit.fout;
        std::istringstream regels(uit.uit);
        // The quick lines are counted to predict the deep hit's id: after 4 quick lines it must be
        // 5.
        uint32_t snel = 0;
        std::vector<std::string> diep;
        for (std::string r; std::getline(regels, r);) {
            if (r.find(" Snel ") != std::string::npos) ++snel;
            if (r.find(" Diep ") != std::string::npos) diep.push_back(r);
        }
        ASSERT_EQ(diep.size(), 1u) << vrij << "\n" << uit.uit;
        const std::string verwacht = fmt::format("{:>4} Diep Onbekend   0% {:>10} \\Diepe scan\\Foto's\\JPG_00001.jpg {}",
                                                 snel + 1, gewist->grootte, kern::plek_tekst(std::stoull(gewist->plek)));
        EXPECT_EQ(diep[0], verwacht) << vrij;
    }

    // The carved span holds exactly the deleted file's bytes.
    auto bron = kern::open_kopie(img.string());
    ASSERT_TRUE(bron);
    // The buffer has exactly the size from the manifest, so a matching hash confirms both the
    // offset and the length that the listing was compared with.
    std::vector<uint8_t> bytes(gewist->grootte);
    ASSERT_TRUE(kern::lees_op(*bron, std::stoull(gewist->plek), bytes));
    hulp::TijdelijkeMap map;
    hulp::schrijf_bestand(map / "uit.jpg", bytes);
    EXPECT_EQ(hulp::sha256(map / "uit.jpg"), gewist->sha);
}

// Every carved file restores byte-identical to the planted one, below its category folder.
TEST(NvcliDiep, HerstelGeeftDeGeplanteBytes) {
    auto bestanden = geplant();
    hulp::TijdelijkeMap doel;
    auto uit = hulp::voer_uit({nvcli(), hulp::fixture("geplant.img").string(), "diep", "herstel", doel.pad.string()});
    ASSERT_EQ(uit.status, 0) << uit.fout;
    std::map<std::string, int> volgnummers;
    for (const Geplant& g : bestanden) {
        std::string hoofd = g.woord;
        for (char& c : hoofd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::string map(kern::diepe_map(kern::soort_van(g.woord)));
        // Keeps the part after the last backslash: "\Diepe scan\Ontwerp" becomes "Ontwerp", the
        // folder on disk below "Diepe scan".
        map = map.substr(map.rfind('\\') + 1);
        auto pad = doel.pad / "Diepe scan" / map / fmt::format("{}_{:05}.{}", hoofd, ++volgnummers[g.woord], g.woord);
        ASSERT_TRUE(std::filesystem::exists(pad)) << pad << "\n" << uit.uit;
        EXPECT_EQ(hulp::sha256(pad), hulp::sha256(hulp::fixtures() / g.pad)) << g.pad;
    }
}
