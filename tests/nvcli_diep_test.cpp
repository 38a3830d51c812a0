// nvcli's deep scan of an image with files of every family planted in random bytes.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "hulp/hulp.hpp"
#include "kern/carve/diep.hpp"
#include "kern/mod.hpp"

namespace {

struct Geplant {
    std::string pad, woord;
    uint64_t plek = 0, lengte = 0;
};

std::vector<Geplant> geplant() {
    std::ifstream in(hulp::fixture("geplant.lijst"));
    std::vector<Geplant> uit;
    Geplant g;
    while (in >> g.pad >> g.plek >> g.lengte >> g.woord) uit.push_back(g);
    return uit;
}

std::string nvcli() { return (hulp::bouwmap() / "src/bin/nvcli/nvcli").string(); }

}  // namespace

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
        std::smatch m;
        if (!std::regex_match(r, m, regel)) continue;
        ASSERT_LT(i, bestanden.size()) << r;
        const Geplant& g = bestanden[i];
        EXPECT_EQ(std::stoul(m[1]), i + 1) << r;  // no quick scan here: ids from 1
        EXPECT_EQ(std::stoull(m[2]), g.lengte) << g.pad;
        EXPECT_EQ(m[7].str(), g.woord) << g.pad;
        std::string hoofd = g.woord;
        for (char& c : hoofd) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(m[5].str(), hoofd) << g.pad;
        EXPECT_EQ(std::stoi(m[6]), ++volgnummers[g.woord]) << g.pad;
        EXPECT_EQ(m[3].str(), kern::diepe_map(kern::soort_van(g.woord))) << g.pad;
        EXPECT_EQ(m[8].str(), kern::plek_tekst(g.plek)) << g.pad;
        ++i;
    }
    EXPECT_EQ(i, bestanden.size());
    EXPECT_NE(uit.fout.find("[diep] 1000 \u2030 gevonden " + std::to_string(bestanden.size())), std::string::npos);
}
