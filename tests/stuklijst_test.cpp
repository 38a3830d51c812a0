// The packed run list gives back exactly the runs put in, whatever their numbers: every count and
// cluster number to the ends of 64 bits, distances both ways, and lists joined one after another.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kern/stuklijst.hpp"

namespace {

using kern::Stuk;
using kern::StukLijst;

std::vector<Stuk> terug(const StukLijst& lijst) { return {lijst.begin(), lijst.end()}; }

TEST(StukLijst, GeeftElkeRunTerugZoalsHijErinKwam) {
    const std::vector<std::vector<Stuk>> gevallen = {
        {},
        {{true, 0, 1}},
        {{true, 100, 31}, {true, 101, 32}, {true, 50, 1}},  // counts on both sides of a first byte's room
        {{false, 0, 5}, {true, 7, 0}, {false, 0, 0}},       // empty runs stay
        {{false, 9, 3}, {true, 4, 2}},                      // a sparse run that names a cluster
        {{true, 0x7FFFFFFFFFFFFFFF, 1}, {true, 0, UINT64_MAX}, {true, UINT64_MAX, UINT64_MAX}, {true, 1, 1ULL << 59}},
        {{false, UINT64_MAX, UINT64_MAX}, {true, UINT64_MAX - 1, 1}, {true, 0, 2}},
    };
    for (const auto& stukken : gevallen) {
        const StukLijst lijst(stukken);
        EXPECT_EQ(terug(lijst), stukken);
        EXPECT_EQ(lijst.size(), stukken.size());
        EXPECT_EQ(lijst.empty(), stukken.empty());
        if (!stukken.empty()) {
            EXPECT_EQ(lijst.front(), stukken.front());
        }
        // Joined after another list, the distances run on from that list's last present run.
        StukLijst samen{{true, 1000, 4}, {false, 0, 2}};
        samen.voeg_toe(lijst);
        std::vector<Stuk> verwacht = {{true, 1000, 4}, {false, 0, 2}};
        verwacht.insert(verwacht.end(), stukken.begin(), stukken.end());
        EXPECT_EQ(terug(samen), verwacht);
        EXPECT_EQ(samen, StukLijst(verwacht));
    }
    EXPECT_NE(StukLijst({{true, 5, 1}}), StukLijst({{true, 6, 1}}));
}

}  // namespace
