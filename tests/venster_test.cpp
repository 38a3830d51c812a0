// The window reader and the forward search every length rule of the deep scan uses.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "kern/carve/venster.hpp"

using namespace kern;

namespace {

// A source over memory that counts its reads and can refuse one range.
class TelBestand final : public BronBestand {
public:
    explicit TelBestand(std::vector<uint8_t> data) : data_(std::move(data)) {}
    tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
        ++lezingen;
        gelezen += buf.size();
        if (pos < weiger_tot && pos + buf.size() > weiger_van) return tl::unexpected(platform::fout_van_code(5));
        if (pos >= data_.size()) return size_t{0};
        size_t n = std::min<uint64_t>(buf.size(), data_.size() - pos);
        std::copy_n(data_.begin() + static_cast<long>(pos), n, buf.begin());
        return n;
    }
    uint64_t lezingen = 0, gelezen = 0;
    uint64_t weiger_van = 0, weiger_tot = 0;

private:
    std::vector<uint8_t> data_;
};

std::vector<uint8_t> willekeurig(size_t n, uint32_t zaad) {
    std::mt19937 gen(zaad);
    std::vector<uint8_t> d(n);
    for (auto& b : d) b = static_cast<uint8_t>(gen() % 200);  // never 0xC8..0xFF: needles below use them
    return d;
}

void plant(std::vector<uint8_t>& d, size_t op, std::string_view tekst) {
    std::copy(tekst.begin(), tekst.end(), d.begin() + static_cast<long>(op));
}

struct Bronnetje {
    std::shared_ptr<TelBestand> bestand;
    Bron bron;
    explicit Bronnetje(std::vector<uint8_t> d) {
        auto n = d.size();
        bestand = std::make_shared<TelBestand>(std::move(d));
        bron = bron_uit(bestand, n, "test");
    }
};

}  // namespace

TEST(LeesVenster, GeeftPreciesDeGevraagdeBytesOfNiets) {
    auto d = willekeurig(600000, 1);
    Bronnetje b(d);
    auto v = venster_op(b.bron, 1000);
    EXPECT_EQ(v.grens, 599000u);

    auto stuk = lees_venster(v, 5000, 16);
    ASSERT_TRUE(stuk);
    EXPECT_TRUE(std::equal(stuk->begin(), stuk->end(), d.begin() + 6000));
    EXPECT_EQ(*v.begin, 4096u);  // the window starts at the offset rounded down to 4096

    EXPECT_TRUE(lees_venster(v, 598999, 1));
    EXPECT_FALSE(lees_venster(v, 598999, 2));                    // one byte beyond the source
    EXPECT_FALSE(lees_venster(v, UINT64_MAX - 3, 8));            // offset + length wraps
    EXPECT_FALSE(lees_venster(v, 8, UINT64_MAX));
    EXPECT_FALSE(lees_venster(v, 0, 0x7fffffffffffffffULL));     // absurd length: no allocation

    auto voorbij = venster_op(b.bron, 700000);  // a hit beyond the end has nothing to read
    EXPECT_EQ(voorbij.grens, 0u);
    EXPECT_FALSE(lees_venster(voorbij, 0, 1));
}

TEST(LeesVenster, EenMislukteLezingLaatGeenVensterAchter) {
    Bronnetje b(willekeurig(400000, 2));
    auto v = venster_op(b.bron, 0);
    b.bestand->weiger_van = 0;
    b.bestand->weiger_tot = 1;
    EXPECT_FALSE(lees_venster(v, 10, 4));
    EXPECT_FALSE(v.begin);
    b.bestand->weiger_tot = 0;
    EXPECT_TRUE(lees_venster(v, 10, 4));  // the next call refills
}

TEST(ZoekVooruit, VindtDeEersteOokOverDeStapgrensHeen) {
    // Needles at the 1 MiB step boundaries and at the very end; each search gives the first start
    // at or after vanaf.
    auto d = willekeurig(3 * 1048576 + 100, 3);
    plant(d, 1048576 - 2, "%%EOF");  // straddles the first step
    plant(d, 2 * 1048576 + 7, "%%EOF");
    plant(d, d.size() - 5, "%%EOF");
    Bronnetje b(d);
    struct Geval {
        uint64_t vanaf;
        std::optional<uint64_t> waar;
    };
    for (const Geval& g : {Geval{0, 1048574}, Geval{1048574, 1048574}, Geval{1048575, 2 * 1048576 + 7},
                           Geval{2 * 1048576 + 8, d.size() - 5}, Geval{d.size() - 4, std::nullopt},
                           Geval{UINT64_MAX, std::nullopt}}) {
        auto v = venster_op(b.bron, 0);
        EXPECT_EQ(zoek_vooruit(v, g.vanaf, "%%EOF"), g.waar) << g.vanaf;
    }
    auto v = venster_op(b.bron, 1048576);  // hit-relative answers
    EXPECT_EQ(zoek_vooruit(v, 0, "%%EOF"), 1048576u + 7);
}

TEST(ZoekVooruit, HetGeheugenGeeftDezelfdeAntwoordenZonderOpnieuwTeLezen) {
    // Many hits searching for an end marker that is not there must not each walk to the end.
    auto d = willekeurig(8 * 1048576, 4);
    plant(d, 5 * 1048576 + 3, "PK\x05\x06");
    Bronnetje b(d);
    ZoekGeheugen geheugen;
    std::mt19937 gen(9);
    for (int i = 0; i < 200; ++i) {
        uint64_t basis = gen() % d.size();
        uint64_t vanaf = gen() % 5000;
        auto zonder = venster_op(b.bron, basis);
        auto met = venster_op(b.bron, basis, &geheugen);
        EXPECT_EQ(zoek_vooruit(met, vanaf, "PK\x05\x06"), zoek_vooruit(zonder, vanaf, "PK\x05\x06")) << basis;
        EXPECT_EQ(zoek_vooruit(met, vanaf, "%%EOF"), zoek_vooruit(zonder, vanaf, "%%EOF")) << basis;
    }
    // With the memory warm, 1000 further hits read (almost) nothing.
    b.bestand->gelezen = 0;
    for (uint64_t basis = 4096; basis < 4096 + 1000 * 512; basis += 512) {
        auto met = venster_op(b.bron, basis, &geheugen);
        EXPECT_FALSE(zoek_vooruit(met, 5, "%%EOF"));
    }
    EXPECT_LT(b.bestand->gelezen, 64u * 1048576);
}

TEST(ZoekVooruit, EenOnleesbaarStukBeeindigtDeZoektocht) {
    auto d = willekeurig(4 * 1048576, 5);
    plant(d, 3 * 1048576, "%%EOF");
    Bronnetje b(d);
    b.bestand->weiger_van = 2 * 1048576;
    b.bestand->weiger_tot = 2 * 1048576 + 1;
    ZoekGeheugen geheugen;
    auto v = venster_op(b.bron, 0, &geheugen);
    EXPECT_FALSE(zoek_vooruit(v, 0, "%%EOF"));
    b.bestand->weiger_tot = 0;  // readable again: the memory must not claim the stretch beyond is empty
    auto w = venster_op(b.bron, 0, &geheugen);
    EXPECT_EQ(zoek_vooruit(w, 0, "%%EOF"), 3u * 1048576);
}
