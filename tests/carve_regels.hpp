#pragma once
// Shared pieces of the length-rule tests: sources made of planted pieces, running the recogniser
// that accepts a file's first bytes, and real fixture files followed by unrelated bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "hulp/hulp.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/venster.hpp"

namespace regels {

using namespace kern;

inline std::vector<uint8_t> bytes_van(std::string_view s) { return {s.begin(), s.end()}; }

inline void voeg_toe(std::vector<uint8_t>& d, std::string_view s) { d.insert(d.end(), s.begin(), s.end()); }

inline std::vector<uint8_t> ruis(size_t n, uint32_t zaad) {
    std::mt19937 gen(zaad);
    std::vector<uint8_t> d(n);
    for (auto& b : d) b = static_cast<uint8_t>(gen());
    return d;
}

// A source of any length that reads as zeros except where pieces (which must not overlap) are
// planted; it also counts what
// was read, so tests can see that a rule does not walk the source again and again.
class PlantBestand final : public BronBestand {
public:
    void plant(uint64_t op, std::vector<uint8_t> stuk) { stukken_[op] = std::move(stuk); }
    tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
        gelezen += buf.size();
        std::fill(buf.begin(), buf.end(), 0);
        // Only the pieces that can overlap [pos, pos + size): the one starting at or before pos
        // (pieces do not overlap each other) and those starting inside.
        auto it = stukken_.upper_bound(pos);
        if (it != stukken_.begin()) --it;
        for (; it != stukken_.end() && it->first < pos + buf.size(); ++it) {
            const auto& [op, stuk] = *it;
            const uint64_t van = std::max(op, pos), tot = std::min(op + stuk.size(), pos + buf.size());
            if (van < tot) std::copy(stuk.begin() + (van - op), stuk.begin() + (tot - op), buf.begin() + (van - pos));
        }
        return buf.size();
    }
    uint64_t gelezen = 0;

private:
    std::map<uint64_t, std::vector<uint8_t>> stukken_;
};

struct Bron_ {
    std::shared_ptr<PlantBestand> bestand = std::make_shared<PlantBestand>();
    Bron bron;
    ZoekGeheugen geheugen;
    explicit Bron_(uint64_t lengte) { bron = bron_uit(bestand, lengte, "proef"); }
    Bron_(std::vector<uint8_t> data) : Bron_(data.size()) { bestand->plant(0, std::move(data)); }
    Leesvenster venster(uint64_t basis = 0) { return venster_op(bron, basis, &geheugen); }
};

// The recogniser whose signature accepts the first bytes of data (exactly one must).
inline const Herkenner* herkenner_van(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> probe(data.begin(), data.begin() + std::min<size_t>(64, data.size()));
    probe.resize(std::max<size_t>(probe.size(), 32));
    const Herkenner* gekozen = nullptr;
    for (const Herkenner* h : herkenners()) {
        if (!h->handtekening(probe)) continue;
        EXPECT_EQ(gekozen, nullptr) << "two signatures accept the same bytes: " << gekozen->naam << ", " << h->naam;
        EXPECT_NE(h->eerste_bytes.find(static_cast<char>(probe[0])), std::string_view::npos) << h->naam;
        gekozen = h;
    }
    return gekozen;
}

// Runs the rule of the recogniser that accepts data, over data alone (nothing after it).
inline std::optional<Treffer> meet(std::vector<uint8_t> data) {
    const Herkenner* h = herkenner_van(data);
    if (!h) return std::nullopt;
    Bron_ b(std::move(data));
    auto v = b.venster();
    return h->lengte(v);
}

struct Echt {
    const char* bestand;  // in the documenten fixture folder
    const char* woord;
};

// Each real file is measured twice: alone at the end of the source, and followed by unrelated bytes,
// so the rule has to find the end from the file's own structure.
inline void meet_echte_bestanden(std::initializer_list<Echt> gevallen) {
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.bestand);
        auto data = hulp::lees_bestand(hulp::fixture(std::string("documenten/") + g.bestand));
        ASSERT_FALSE(data.empty());
        const Herkenner* h = herkenner_van(data);
        ASSERT_NE(h, nullptr);
        for (bool met_staart : {false, true}) {
            SCOPED_TRACE(met_staart ? "met staart" : "alleen");
            auto bron = data;
            if (met_staart) {
                auto staart = ruis(300000, 7);
                bron.insert(bron.end(), staart.begin(), staart.end());
            }
            Bron_ b(std::move(bron));
            auto v = b.venster();
            auto t = h->lengte(v);
            ASSERT_TRUE(t);
            EXPECT_EQ(t->woord, g.woord);
            EXPECT_EQ(t->lengte, data.size());
        }
    }
}

// Runs the rule at every hit in the walk's order with the run's memory and from scratch, and
// compares; gives how many hits had a file.
inline size_t vergelijk(std::optional<Treffer> (*regel)(Leesvenster&), const std::vector<uint8_t>& beeld,
                        const std::vector<uint64_t>& treffers) {
    Bron_ met(beeld);
    Bron_ zonder(beeld);
    size_t gevonden = 0;
    for (uint64_t h : treffers) {
        auto v = met.venster(h);
        auto w = venster_op(zonder.bron, h, nullptr);
        auto a = regel(v);
        EXPECT_EQ(a, regel(w)) << h;
        gevonden += a.has_value();
    }
    return gevonden;
}

}  // namespace regels
