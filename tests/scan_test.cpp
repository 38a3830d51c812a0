// The scan driver: what the melder receives for NTFS, damaged NTFS, other file systems and an
// unreadable first sector, and the known places handed on.
#include <gtest/gtest.h>

#include <cstring>

#include "kern/scan.hpp"
#include "ntfs_hulp.hpp"

namespace {

// One call of the reporter, stored whole, so that a test can check both how many calls came and
// what each one carried.
struct Melding {
    kern::Voortgang voortgang;
    std::vector<kern::Vondst> partij;
};

// Returns the scan's error text, if it gave one, beside the reports in the order they arrived.
// With stop_meteen the stop flag is already set when the scan begins.
std::pair<std::optional<std::string>, std::vector<Melding>> doorzoek(const kern::Bron& bron, bool stop_meteen = false) {
    std::vector<Melding> meldingen;
    std::atomic<bool> stop{stop_meteen};
    auto uit = kern::doorzoek_bron(bron, {}, stop, [&](kern::Voortgang v, std::vector<kern::Vondst> p) {
        meldingen.push_back({std::move(v), std::move(p)});
    });
    return {uit, std::move(meldingen)};
}

kern::Bron geheugen(std::vector<uint8_t> data) {
    // The size must be taken before the vector is moved from: read inside the call below, it could
    // already be 0, as the order in which arguments are evaluated is not fixed.
    uint64_t n = data.size();
    return kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(data)), n, "geheugen");
}

TEST(DoorzoekBron, NtfsGeeftEenSlotmeldingMetAlleResultatenGenummerd) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    auto beeld = ntfs_hulp::bouw_volume(map.pad, "drie",
                                        {"echo een > a.txt && head -c 9000 /dev/urandom > b.bin && "
                                         "head -c 9000 /dev/zero > c.bin",
                                         "rm a.txt b.bin c.bin"},
                                        16);
    auto [fout, meldingen] = doorzoek(ntfs_hulp::open_beeld(beeld));
    EXPECT_FALSE(fout);
    ASSERT_GE(meldingen.size(), 2u);
    // Reports before the last one carry progress only; the results come in one piece with the
    // closing report.
    for (size_t i = 0; i + 1 < meldingen.size(); ++i) EXPECT_TRUE(meldingen[i].partij.empty());
    const auto& slot = meldingen.back();
    EXPECT_EQ(slot.voortgang.fase, "snel");
    EXPECT_EQ(slot.voortgang.promille, 1000u);
    EXPECT_EQ(slot.voortgang.gevonden, 3u);
    EXPECT_EQ(slot.voortgang.tekst, "");
    ASSERT_EQ(slot.partij.size(), 3u);
    // Ids run from 1 in list order. They are given out here, on the way to the reporter:
    // kern::snelle_scan itself leaves each id at 0.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(slot.partij[i].id, i + 1);

    // Only what is Goed and has a first cluster is a known place.
    auto bekend = kern::bekende_plekken(slot.partij);
    // Of the three files only b.bin counts: a.txt is small enough to lie inside its file record
    // and so has no cluster, and c.bin has one but is judged overwritten because it reads as
    // zeros.
    ASSERT_EQ(bekend.size(), 1u);
    const auto* b = ntfs_hulp::zoek(slot.partij, "b.bin");
    EXPECT_EQ(*bekend.begin(), *b->plek);
    const auto* c = ntfs_hulp::zoek(slot.partij, "c.bin");
    EXPECT_EQ(c->staat, kern::Staat::Overschreven);
    EXPECT_TRUE(c->plek);

    // A stop before the first batch still hands over the (empty) quick-scan list.
    auto [fout2, gestopt] = doorzoek(ntfs_hulp::open_beeld(beeld), true);
    ASSERT_EQ(gestopt.size(), 1u);
    EXPECT_EQ(gestopt[0].voortgang.promille, 1000u);
    EXPECT_TRUE(gestopt[0].partij.empty());
}

TEST(DoorzoekBron, BeschadigdNtfsAnderSysteemEnOnleesbaar) {
    auto volume = hulp::lees_bestand(hulp::fixture("ntfs-vol.img"));
    // Byte 13 of an NTFS boot sector gives the sectors per cluster. With this value the volume is
    // still recognised as NTFS but cannot be opened.
    volume[13] = 0xF3;
    auto [fout, meldingen] = doorzoek(geheugen(volume));
    // A damaged NTFS volume is no error of the scan: the reason travels as the text of a single
    // closing report without results.
    EXPECT_FALSE(fout);
    ASSERT_EQ(meldingen.size(), 1u);
    EXPECT_EQ(meldingen[0].voortgang.fase, "snel");
    EXPECT_EQ(meldingen[0].voortgang.promille, 1000u);
    EXPECT_EQ(meldingen[0].voortgang.gevonden, 0u);
    EXPECT_EQ(meldingen[0].voortgang.tekst, "Ongeldige NTFS-opstartsector");

    // For another file system the quick scan has nothing to say: no error, and the reporter is not
    // called at all.
    auto [fout_fat, niets] = doorzoek(geheugen(hulp::lees_bestand(hulp::fixture("fat32.img"))));
    EXPECT_FALSE(fout_fat);
    EXPECT_TRUE(niets.empty());

    // Fails each read with EIO, whatever the offset, so not even the first sector arrives.
    struct Kapot : kern::BronBestand {
        tl::expected<size_t, kern::OsFout> lees(uint64_t, std::span<uint8_t>) override {
            return tl::unexpected(platform::fout_van_code(EIO));
        }
    };
    auto [fout_io, geen] = doorzoek(kern::bron_uit(std::make_shared<Kapot>(), 1 << 20, "kapot"));
    ASSERT_TRUE(fout_io);
    // A match at position 0 makes this a prefix test; the system's own error text follows it.
    EXPECT_EQ(fout_io->rfind("Kan de schijf niet lezen: ", 0), 0u) << *fout_io;
    EXPECT_TRUE(geen.empty());
}

}  // namespace
