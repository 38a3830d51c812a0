// Restoring: the data of every kind of result, the buffered writer, safe and free names, times, and
// the refusal to write through links. The end-to-end case restores a whole ntfs-3g volume.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "kern/clusterreeksen.hpp"
#include "kern/herstel.hpp"
#include "kern/ntfs.hpp"
#include "ntfs_hulp.hpp"
#include "platform/schrijfmap.hpp"

namespace {

namespace fs = std::filesystem;
using kern::Stuk;

// A source of 64 clusters of 4096 bytes; cluster c holds the byte c + 1 throughout.
kern::Bron clusterbron() {
    std::vector<uint8_t> data(64 * 4096);
    // The bytes run from 1 to 64, so no cluster is all zeros: a zero in a result must come from a
    // gap, a tail or missing data. Byte 12288 opens cluster 3 and holds 12288 / 4096 + 1 = 4.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i / 4096 + 1);
    return kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(data)), 64 * 4096, "clusters");
}

// Collects what a restore hands over, in order, and counts the calls. The function from put()
// holds a pointer to this object, so the object must stay in place for as long as that function is
// used.
struct Opvang {
    std::vector<uint8_t> bytes;
    size_t aanroepen = 0;
    kern::HerstelPut put() {
        return [this](std::span<const uint8_t> stuk) -> tl::expected<void, kern::OsFout> {
            // A single piece may be at most 4 MiB, however large the file is.
            EXPECT_LE(stuk.size(), 4194304u);
            bytes.insert(bytes.end(), stuk.begin(), stuk.end());
            ++aanroepen;
            return {};
        };
    }
};

// Builds a result in the root folder "\"; the fields not set here keep their defaults, so a test
// sets the folder, time or size itself where it matters.
kern::Vondst met(kern::Inhoud inhoud, std::string naam = "x.bin") {
    kern::Vondst v;
    v.naam = std::move(naam);
    v.map = "\\";
    v.inhoud = std::move(inhoud);
    return v;
}

std::vector<uint8_t> herhaal(uint8_t b, size_t n) { return std::vector<uint8_t>(n, b); }
// Takes the first part by value and returns it extended, so calls can be nested to spell out an
// expected file piece by piece.
std::vector<uint8_t> plus(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(HerstelInhoud, StukkenGevenPreciesDeBytesVanHetBestand) {
    const auto bron = clusterbron();
    // limiet cuts the output short: four clusters with a limit of 4096 give just the bytes of the
    // first one.
    struct Geval {
        const char* naam;
        kern::Stukken stukken;
        uint64_t limiet;
        std::vector<uint8_t> verwacht;
    };
    // Each Stukken lists its runs, the cluster size, the file size and the valid length; a run is
    // a flag for data on disk, a first cluster and a cluster count. With size 8192 and 5000 valid
    // bytes, cluster 3 gives 4096 bytes, cluster 4 gives 904, and the other 3192 read as zeros
    // although the run covers them.
    const std::vector<Geval> gevallen = {
        {"10 bytes in een cluster", {{{true, 3, 1}}, 4096, 10, 10}, kern::GEEN_LIMIET, herhaal(4, 10)},
        {"geldig kleiner dan grootte", {{{true, 3, 2}}, 4096, 8192, 5000}, kern::GEEN_LIMIET,
         plus(plus(herhaal(4, 4096), herhaal(5, 904)), herhaal(0, 3192))},
        {"sparse run", {{{true, 1, 1}, {false, 0, 1}, {true, 7, 1}}, 4096, 3 * 4096, 3 * 4096}, kern::GEEN_LIMIET,
         plus(plus(herhaal(2, 4096), herhaal(0, 4096)), herhaal(8, 4096))},
        {"runs te kort", {{{true, 1, 1}}, 4096, 6000, 6000}, kern::GEEN_LIMIET, plus(herhaal(2, 4096), herhaal(0, 1904))},
        {"runs te lang", {{{true, 1, 4}}, 4096, 100, 100}, kern::GEEN_LIMIET, herhaal(2, 100)},
        {"voorbeeldlimiet", {{{true, 1, 4}}, 4096, 4 * 4096, 4 * 4096}, 4096, herhaal(2, 4096)},
        {"leeg bestand", {{}, 4096, 0, 0}, kern::GEEN_LIMIET, {}},
    };
    for (const auto& g : gevallen) {
        Opvang op;
        auto t = kern::herstel_inhoud(bron, met(g.stukken), g.limiet, op.put());
        ASSERT_TRUE(t) << g.naam << ": " << t.error();
        EXPECT_EQ(op.bytes, g.verwacht) << g.naam;
        EXPECT_EQ(t->bytes, g.verwacht.size()) << g.naam;
        // Gaps, short runs and the part past the valid length are zeros by definition, so none of
        // them counts as unreadable.
        EXPECT_EQ(t->slecht, 0u) << g.naam;
        // all_of over an empty range is true, so an empty file is expected to report nul as well.
        EXPECT_EQ(t->nul, std::all_of(g.verwacht.begin(), g.verwacht.end(), [](uint8_t b) { return b == 0; })) << g.naam;
    }
}

TEST(HerstelInhoud, EenValseGrootteVultNietVoorbijHetVolume) {
    const auto bron = clusterbron();
    Opvang op;
    // One cluster of data under a claimed size of 2^63 bytes. The output has to stop at the 64 *
    // 4096 = 262144 bytes of the source; Opvang keeps every byte in memory and could not hold the
    // claimed size.
    kern::Stukken s{{{true, 1, 1}}, 4096, uint64_t{1} << 63, uint64_t{1} << 63};
    auto t = kern::herstel_inhoud(bron, met(s), kern::GEEN_LIMIET, op.put());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->bytes, bron.lengte);
    // A run that lies past the end of the volume reads as zeros, but no further than the volume's size.
    Opvang op2;
    // Cluster 1000 starts at byte 4096000, well past the 262144 of the source. The run spans 2^52
    // bytes and the size claims 2^60, so neither of them keeps the output small; the length of the
    // source has to.
    kern::Stukken buiten{{{true, 1000, uint64_t{1} << 40}}, 4096, uint64_t{1} << 60, uint64_t{1} << 60};
    t = kern::herstel_inhoud(bron, met(buiten), kern::GEEN_LIMIET, op2.put());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->bytes, bron.lengte);
    EXPECT_TRUE(t->nul);
}

// Counts the bytes a restore reads from the source.
class TellendBestand final : public kern::BronBestand {
public:
    explicit TellendBestand(std::vector<uint8_t> data) : echt_(std::move(data)) {}
    // Adds the bytes really delivered, not the size of the buffer asked for; a failed read adds
    // nothing.
    tl::expected<size_t, kern::OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
        auto n = echt_.lees(pos, buf);
        if (n) gelezen += *n;
        return n;
    }
    // Reading the same bytes twice counts twice, which is how a needless second read of a repeated
    // cluster shows up.
    uint64_t gelezen = 0;

private:
    kern::GeheugenBestand echt_;
};

struct Geschreven {
    uint64_t lengte = 0;
    uint64_t bezet = 0;  // bytes the file system allocated for it
};
// Compares what a file claims to hold with what it takes on disk: bezet far below lengte means
// that the file has holes.
Geschreven geschreven(const fs::path& pad) {
    struct stat st {};
    EXPECT_EQ(::stat(pad.c_str(), &st), 0) << pad;
    // st_blocks counts units of 512 bytes, whatever the block size of the file system is.
    return {static_cast<uint64_t>(st.st_size), static_cast<uint64_t>(st.st_blocks) * 512};
}

// The same bytes as the file, read 4096 at a time from its start (the file may be far larger than memory
// holds; only where data was expected is it compared, the rest must read as zeros).
void verwacht_inhoud(const fs::path& pad, uint64_t lengte, const std::map<uint64_t, uint8_t>& blokken) {
    int fd = ::open(pad.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> blok(4096);
    // Samples the first block, one halfway and the last, each rounded down to a multiple of 4096.
    // For 1002 blocks these are blocks 0, 501 and 1001. lengte must be at least 1, because lengte
    // - 1 would wrap around at zero.
    for (uint64_t pos : {uint64_t{0}, lengte / 2 / 4096 * 4096, (lengte - 1) / 4096 * 4096}) {
        ssize_t n = ::pread(fd, blok.data(), blok.size(), static_cast<off_t>(pos));
        ASSERT_GT(n, 0);
        // A sampled block that is not in the map has to read as zeros, so a repeat that was
        // written out as data would fail here.
        auto it = blokken.find(pos / 4096);
        uint8_t waarde = it == blokken.end() ? 0 : it->second;
        EXPECT_TRUE(std::all_of(blok.begin(), blok.begin() + n, [&](uint8_t b) { return b == waarde; })) << pos;
    }
    // The samples can miss a block that should hold data, so every block in the map is read as
    // well, and each must lie wholly inside the file.
    for (auto [nr, waarde] : blokken) {
        ASSERT_EQ(::pread(fd, blok.data(), blok.size(), static_cast<off_t>(nr * 4096)), 4096);
        EXPECT_EQ(blok, herhaal(waarde, 4096)) << nr;
    }
    ::close(fd);
}

TEST(HerstelNaarMap, NullenEnHerhaaldeStukkenWordenGatenNietGeschreven) {
    // 64 clusters of 4096 bytes; cluster c holds the byte c + 1, cluster 10 only zeros.
    std::vector<uint8_t> data(64 * 4096);
    // The zero cluster lies in the middle of real data, so a case can tell zeros that were read
    // from the source from a gap that the run list already names.
    for (size_t i = 0; i < data.size(); ++i) data[i] = i / 4096 == 10 ? 0 : static_cast<uint8_t>(i / 4096 + 1);
    const uint64_t TIB = uint64_t{1} << 40;
    struct Geval {
        const char* naam;
        kern::Stukken stukken;
        std::map<uint64_t, uint8_t> blokken;  // file block -> its byte; every other block reads zero
        // Both limits are upper bounds: the file system decides how much it allocates, so an exact
        // number would tie the test to one of them.
        uint64_t hoogstens_bezet;
        uint64_t hoogstens_gelezen;
    };
    // In the second case 150 runs all name clusters 0 to 63, which makes a file of 39321600 bytes.
    // Only the first pass may be read and stored, 262144 bytes; blocks 64 and up must be holes. In
    // the last case clusters 9, 10 and 11 give the bytes 10, 0 and 12, and the halfway sample
    // lands on block 1, the zero one.
    const std::vector<Geval> gevallen = {
        {"een sparse run van 1 TiB", {{{false, 0, TIB / 4096}}, 4096, TIB, TIB}, {}, 4 * 4096, 0},
        {"de hele schijf 150 keer", {std::vector<Stuk>(150, Stuk{true, 0, 64}), 4096, 150 * 64 * 4096, 150 * 64 * 4096},
         {{0, 1}, {63, 64}}, 2 * 64 * 4096, 64 * 4096},
        {"een echt ijl bestand", {{{true, 2, 1}, {false, 0, 1000}, {true, 5, 1}}, 4096, 1002 * 4096, 1002 * 4096},
         {{0, 3}, {1001, 6}}, 4 * 4096, 2 * 4096},
        {"geldig ver onder de grootte", {{{true, 3, 50}}, 4096, 50 * 4096, 4096}, {{0, 4}}, 4 * 4096, 4096},
        {"een cluster vol nullen", {{{true, 9, 3}}, 4096, 3 * 4096, 3 * 4096}, {{0, 10}, {2, 12}}, 3 * 4096, 3 * 4096},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.naam);
        // A new counter for each case. The test keeps its own pointer next to the one in the
        // source, so it can read the total afterwards.
        auto bestand = std::make_shared<TellendBestand>(data);
        auto bron = kern::bron_uit(bestand, data.size(), "clusters");
        hulp::TijdelijkeMap doel;
        auto t = kern::herstel_naar_map(bron, met(g.stukken), doel.pad.string(), false);
        ASSERT_TRUE(t) << t.error();
        // The reported byte count is the full length of the file, holes included, not the amount
        // written.
        EXPECT_EQ(t->bytes, g.stukken.grootte);
        EXPECT_EQ(t->slecht, 0u);
        auto uit = geschreven(t->pad);
        EXPECT_EQ(uit.lengte, g.stukken.grootte);
        EXPECT_LE(uit.bezet, g.hoogstens_bezet);
        EXPECT_LE(bestand->gelezen, g.hoogstens_gelezen);
        verwacht_inhoud(t->pad, uit.lengte, g.blokken);
    }
}

TEST(ClusterReeksen, HerhaaldeClustersWordenGatenVanDezelfdeLengte) {
    // The first cluster list goes in and the second must come out, with the same total length.
    // Clusters 10 to 19 followed by 15 to 24 keep 10 to 19, turn 15 to 19 into a hole of 5 and
    // keep 20 to 24. Neighbouring holes merge: two repeats of 64 become one hole of 128. In the
    // last case start plus length would overflow, so one cluster stays as data; its 4 others and
    // the repeat make the hole of 5.
    const std::vector<std::pair<std::vector<Stuk>, std::vector<Stuk>>> gevallen = {
        {{{true, 5, 3}, {false, 0, 2}, {true, 1, 2}}, {{true, 5, 3}, {false, 0, 2}, {true, 1, 2}}},  // no repeats
        {{{true, 0, 64}, {true, 0, 64}, {true, 0, 64}}, {{true, 0, 64}, {false, 0, 128}}},
        {{{true, 10, 10}, {true, 15, 10}, {false, 0, 1}}, {{true, 10, 10}, {false, 0, 5}, {true, 20, 5}, {false, 0, 1}}},
        {{{true, 10, 5}, {true, 0, 30}}, {{true, 10, 5}, {true, 0, 10}, {false, 0, 5}, {true, 15, 15}}},
        {{{true, UINT64_MAX - 1, 5}, {true, UINT64_MAX - 1, 1}}, {{true, UINT64_MAX - 1, 1}, {false, 0, 5}}},
    };
    for (const auto& [in, uit] : gevallen) EXPECT_EQ(kern::zonder_herhaling(in), uit);
    kern::ClusterReeksen reeksen;
    // voeg_toe returns the parts of a range that were not covered before, with the end not
    // included. Adding 5 to 45 over 10 to 20 and 30 to 40 returns the three pieces around them,
    // after which the stored ranges have merged into one.
    EXPECT_EQ(reeksen.voeg_toe(10, 20), (std::vector<std::pair<uint64_t, uint64_t>>{{10, 20}}));
    EXPECT_EQ(reeksen.voeg_toe(30, 40), (std::vector<std::pair<uint64_t, uint64_t>>{{30, 40}}));
    EXPECT_EQ(reeksen.voeg_toe(5, 45), (std::vector<std::pair<uint64_t, uint64_t>>{{5, 10}, {20, 30}, {40, 45}}));
    EXPECT_EQ(reeksen.reeksen(), (std::vector<std::pair<uint64_t, uint64_t>>{{5, 45}}));
}

TEST(HerstelInhoud, WatDeBronNietHeeftIsOnleesbaarGeenNullen) {
    // A copy that ends before the file's clusters: those bytes are missing, not zeros the file held.
    const auto bron = clusterbron();
    struct Geval {
        const char* naam;
        kern::Stukken stukken;
        uint32_t slecht;
        std::vector<uint8_t> verwacht;
    };
    // The source ends after cluster 63. A run of 4 from cluster 62 finds two clusters and misses
    // two, so slecht is 2, although the file uses just 3996 bytes of the last one. The missing
    // bytes are still handed over as zeros, which keeps the length right.
    const std::vector<Geval> gevallen = {
        {"geheel voorbij het einde", {{{true, 100, 3}}, 4096, 3 * 4096, 3 * 4096}, 3, herhaal(0, 3 * 4096)},
        {"half erover", {{{true, 62, 4}}, 4096, 4 * 4096 - 100, 4 * 4096 - 100}, 2,
         plus(plus(herhaal(63, 4096), herhaal(64, 4096)), herhaal(0, 2 * 4096 - 100))},
        {"binnen de bron", {{{true, 1, 2}}, 4096, 2 * 4096, 2 * 4096}, 0, plus(herhaal(2, 4096), herhaal(3, 4096))},
    };
    for (const auto& g : gevallen) {
        Opvang op;
        auto t = kern::herstel_inhoud(bron, met(g.stukken), kern::GEEN_LIMIET, op.put());
        ASSERT_TRUE(t) << g.naam;
        EXPECT_EQ(t->slecht, g.slecht) << g.naam;
        EXPECT_EQ(op.bytes, g.verwacht) << g.naam;
    }
}

TEST(HerstelNaarMap, VeleUitslagenVanEenNaamZoekenElkeVrijeNaamEenKeer) {
    // Thousands of deleted "a.txt" of one folder (a crafted folder, or the desktop.ini files of a lost
    // folder): each name is tried once, not every number from 2 up again for every result.
    hulp::TijdelijkeMap doel;
    const uint32_t n = 3000;
    // The content lies in the result itself, so these restores work without a source and pass
    // nullopt.
    auto v = met(kern::InTabel{{'a'}}, "a.txt");
    v.map = "\\[verloren map]";
    // Shared by the calls in the loop, so that a search can go on from what earlier ones learned
    // about the same name.
    kern::VrijeNamen namen;
    std::string laatste;
    for (uint32_t i = 0; i < n; ++i) {
        auto t = kern::herstel_naar_map(std::nullopt, v, doel.pad.string(), true, &namen);
        ASSERT_TRUE(t) << t.error();
        laatste = t->pad;
    }
    // The first file keeps the plain name and numbering starts at 2, so the 3000th file gets
    // number 3000.
    EXPECT_EQ(laatste, (doel.pad / "[verloren map]" / "a (3000).txt").string());
    EXPECT_TRUE(fs::exists(doel.pad / "[verloren map]" / "a (1500).txt"));
    // Starting again at the plain name for each file would take 1 + 2 + ... + 3000, about 4.5
    // million attempts, against the 6000 allowed here.
    EXPECT_LE(namen.proeven(), 2u * n);
    // A name taken meanwhile by someone else is still never replaced.
    hulp::schrijf_bestand(doel.pad / "[verloren map]" / "a (3001).txt", {'x'});
    auto t = kern::herstel_naar_map(std::nullopt, v, doel.pad.string(), true, &namen);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pad, (doel.pad / "[verloren map]" / "a (3002).txt").string());
    EXPECT_EQ(hulp::lees_bestand(doel.pad / "[verloren map]" / "a (3001).txt"), (std::vector<uint8_t>{'x'}));
    // A target folder given with a final "/" is not doubled in the path.
    t = kern::herstel_naar_map(std::nullopt, v, doel.pad.string() + "/", false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pad, (doel.pad / "a.txt").string());
}

TEST(HerstelInhoud, AndereSoortenEnMeldingen) {
    const auto bron = clusterbron();
    Opvang op;
    // The limit holds for content kept in the result too: 3 of the 5 bytes come through.
    auto t = kern::herstel_inhoud(bron, met(kern::InTabel{{1, 2, 3, 4, 5}}), 3, op.put());
    ASSERT_TRUE(t);
    EXPECT_EQ(op.bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(t->nul);

    Opvang leeg;
    t = kern::herstel_inhoud(std::nullopt, met(kern::InTabel{}), kern::GEEN_LIMIET, leeg.put());
    ASSERT_TRUE(t);
    EXPECT_EQ(leeg.aanroepen, 1u);  // handed over once, also when empty
    EXPECT_TRUE(t->nul);

    // A carved span running past the end of the source gives a shorter file, no message.
    Opvang reeks;
    // The span starts at byte 262048 of 262144, so 96 of the 1000 bytes exist, all from cluster
    // 63, which holds 64.
    t = kern::herstel_inhoud(bron, met(kern::Reeks{63 * 4096 + 4000, 1000}), kern::GEEN_LIMIET, reeks.put());
    ASSERT_TRUE(t);
    EXPECT_EQ(reeks.bytes, herhaal(64, 96));

    Opvang niets;
    // Runs and carved spans need a source, even when the run list is empty. A Melding has no data
    // at all, and its own text comes back as the error.
    EXPECT_EQ(kern::herstel_inhoud(std::nullopt, met(kern::Stukken{}), kern::GEEN_LIMIET, niets.put()).error(), "Geen bron");
    EXPECT_EQ(kern::herstel_inhoud(std::nullopt, met(kern::Reeks{0, 5}), kern::GEEN_LIMIET, niets.put()).error(), "Geen bron");
    EXPECT_EQ(kern::herstel_inhoud(bron, met(kern::Melding{"weg"}), kern::GEEN_LIMIET, niets.put()).error(), "weg");
    hulp::TijdelijkeMap map;
    EXPECT_EQ(kern::herstel_inhoud(bron, met(kern::Pad{map.pad.string()}), kern::GEEN_LIMIET, niets.put()).error(),
              "Dit is een map; herstel ze met de knop Herstellen.");
    auto ontbreekt = kern::herstel_inhoud(bron, met(kern::Pad{(map / "nee").string()}), kern::GEEN_LIMIET, niets.put());
    // A path that cannot be opened reports the system's error number; 2 is ENOENT, no such file.
    EXPECT_NE(ontbreekt.error().find("(os error 2)"), std::string::npos) << ontbreekt.error();

    // 3000000 bytes is two chunks of 1048576 and a rest of 902848, hence the three calls expected
    // below.
    hulp::schrijf_bestand(map / "echt", herhaal(7, 3000000));
    Opvang pad;
    t = kern::herstel_inhoud(bron, met(kern::Pad{(map / "echt").string()}), kern::GEEN_LIMIET, pad.put());
    ASSERT_TRUE(t);
    EXPECT_EQ(pad.bytes, herhaal(7, 3000000));
    EXPECT_EQ(pad.aanroepen, 3u);  // 1 MiB chunks

    // A receiver that fails as if the disk were full. Its error must end the restore and come back
    // behind a prefix that says writing failed; rfind with position 0 tests for that prefix.
    auto weigert = [](std::span<const uint8_t>) -> tl::expected<void, kern::OsFout> {
        return tl::unexpected(platform::fout_van_code(ENOSPC));
    };
    auto vol = kern::herstel_inhoud(bron, met(kern::InTabel{{1}}), kern::GEEN_LIMIET, weigert);
    EXPECT_EQ(vol.error().rfind("Schrijven mislukt: ", 0), 0u) << vol.error();
}

TEST(Namen, VeiligeEnGenummerdeNamen) {
    // Characters that cannot stand in a name become "_", and dots and spaces at the end are
    // dropped. ". . ." has nothing left after that and becomes "_", as the empty name does.
    // Leading spaces and letters outside ASCII stay as they are.
    const std::vector<std::pair<std::string, std::string>> veilig = {
        {"con?.txt.", "con_.txt"},   {". . .", "_"},           {"", "_"},
        {"a<b>c:d\"e/f\\g|h*i", "a_b_c_d_e_f_g_h_i"},           {"tab\there", "tab_here"},
        {"  voor", "  voor"},        {"Überstunden März.pdf", "Überstunden März.pdf"},
    };
    for (const auto& [in, uit] : veilig) EXPECT_EQ(kern::veilige_naam(in), uit) << in;

    // 300 characters of two bytes each, plus ".jpeg": cut to 255 bytes at a character, extension kept.
    std::string lang;
    for (int i = 0; i < 300; ++i) lang += "é";
    auto kort = kern::veilige_naam(lang + ".jpeg");
    // ".jpeg" takes 5 bytes and leaves 250, exactly 125 characters of two bytes. Without an
    // extension 255 is odd, so the cut falls at 254, after 127 whole characters.
    EXPECT_EQ(kort.size(), 255u);
    EXPECT_EQ(kort.substr(kort.size() - 5), ".jpeg");
    EXPECT_EQ(kern::veilige_naam(lang).size(), 254u);

    // The number goes before the last extension. A dot at the very start does not begin one, so
    // ".bashrc" gets its number at the end.
    const std::vector<std::pair<std::string, std::string>> genummerd = {
        {"foto.jpg", "foto (2).jpg"},           {"README", "README (2)"},  {".bashrc", ".bashrc (2)"},
        {"archief.tar.gz", "archief.tar (2).gz"}, {"..", ".. (2)"},
    };
    for (const auto& [in, uit] : genummerd) EXPECT_EQ(kern::genummerde_naam(in, 2), uit) << in;
    // kort is already 255 bytes long and " (99999)" adds 8, so numbering has to shorten the name
    // again.
    EXPECT_LE(kern::genummerde_naam(kort, 99999).size(), 255u);
}

int64_t wijzigtijd(const fs::path& pad) {
    struct stat st {};
    EXPECT_EQ(::stat(pad.c_str(), &st), 0);
    return st.st_mtim.tv_sec;
}

TEST(HerstelNaarMap, VrijeNamenStructuurEnTijd) {
    const auto bron = clusterbron();
    hulp::TijdelijkeMap doel;
    auto v = met(kern::Stukken{{{true, 2, 1}}, 4096, 10, 10}, "foto.jpg");
    // The backslashes separate folders and the colon may not appear in a folder name; the paths
    // below show that it is dropped, giving "ab", where veilige_naam puts "_" in a file name.
    v.map = "\\[verloren map]\\a:b";
    // In seconds since 1970, given to the restored file as its modification time.
    v.gewijzigd = 1600000000;
    std::vector<std::string> paden;
    // No VrijeNamen is passed here, so each call has to find the next free number from what is on
    // disk.
    for (int i = 0; i < 3; ++i) {
        auto t = kern::herstel_naar_map(bron, v, doel.pad.string(), true);
        ASSERT_TRUE(t) << t.error();
        paden.push_back(t->pad);
        EXPECT_EQ(t->bytes, 10u);
    }
    fs::path map = doel.pad / "[verloren map]" / "ab";
    EXPECT_EQ(paden, (std::vector<std::string>{(map / "foto.jpg").string(), (map / "foto (2).jpg").string(),
                                               (map / "foto (3).jpg").string()}));
    EXPECT_EQ(hulp::lees_bestand(map / "foto (3).jpg"), herhaal(3, 10));
    EXPECT_EQ(wijzigtijd(map / "foto.jpg"), 1600000000);

    auto zonder = met(kern::InTabel{{'a'}}, "README");
    zonder.map = "\\diep\\er\\in";
    auto t = kern::herstel_naar_map(bron, zonder, doel.pad.string(), false);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->pad, (doel.pad / "README").string());
    // The margin of a minute allows for a slow run and for file systems with coarse times.
    EXPECT_GE(wijzigtijd(doel.pad / "README"), ::time(nullptr) - 60);  // gewijzigd 0: the time of writing
    EXPECT_EQ(kern::herstel_naar_map(bron, zonder, doel.pad.string(), false)->pad, (doel.pad / "README (2)").string());

    // ".." as a folder piece or a name cannot climb out of the target.
    auto klimmer = met(kern::InTabel{{'b'}}, "..");
    klimmer.map = "\\..\\..";
    t = kern::herstel_naar_map(bron, klimmer, doel.pad.string(), true);
    ASSERT_TRUE(t);
    // Both folder pieces and the name turn into "_", so the result is three levels below the
    // target instead of above it.
    EXPECT_EQ(t->pad, (doel.pad / "_" / "_" / "_").string());

    auto melding = kern::herstel_naar_map(bron, met(kern::Melding{"versleuteld"}, "geheim.doc"), doel.pad.string(), false);
    EXPECT_EQ(melding.error(), "versleuteld");
}

TEST(HerstelNaarMap, SchrijftNooitDoorEenLink) {
    const auto bron = clusterbron();
    hulp::TijdelijkeMap doel, elders;
    // A link that stands where the restore wants a folder. Following it would create the file in
    // elders, so the restore must refuse.
    fs::create_symlink(elders.pad, doel.pad / "docs");
    // The target of this link does not exist, so a check that follows links would call the name
    // free, and opening it for writing would create gestolen.jpg in elders. The link itself has to
    // count as a taken name, which gives "foto (2).jpg".
    fs::create_symlink(elders.pad / "gestolen.jpg", doel.pad / "foto.jpg");  // dangling
    auto v = met(kern::InTabel{{1, 2, 3}}, "foto.jpg");
    v.map = "\\docs";
    auto t = kern::herstel_naar_map(bron, v, doel.pad.string(), true);
    ASSERT_FALSE(t);
    EXPECT_EQ(t.error().rfind("Kan map niet maken: ", 0), 0u) << t.error();

    t = kern::herstel_naar_map(bron, v, doel.pad.string(), false);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->pad, (doel.pad / "foto (2).jpg").string());
    EXPECT_TRUE(fs::is_empty(elders.pad));

    // A file where the target folder should be.
    hulp::schrijf_bestand(doel.pad / "bestand", {1});
    t = kern::herstel_naar_map(bron, v, (doel.pad / "bestand").string(), false);
    EXPECT_EQ(t.error().rfind("Kan map niet maken: ", 0), 0u) << t.error();
}

TEST(HerstelNaarMap, EenMapAlsBronWordtGekopieerdMetLinksAlsLinks) {
    hulp::TijdelijkeMap bron, doel, elders;
    fs::create_directories(bron.pad / "sub");
    hulp::schrijf_bestand(bron.pad / "sub" / "a.txt", {'a'});
    hulp::schrijf_bestand(elders.pad / "geheim", {'g'});
    // Points outside the folder being copied. Copying the link as a link keeps the content of
    // geheim out of the result.
    fs::create_symlink(elders.pad / "geheim", bron.pad / "link");
    auto v = met(kern::Pad{bron.pad.string()}, "Map");
    v.grootte = 1234;
    auto t = kern::herstel_naar_map(std::nullopt, v, doel.pad.string(), false);
    ASSERT_TRUE(t) << t.error();
    // For a folder the reported size comes from the grootte of the result and is not measured: the
    // one file in it holds a single byte.
    EXPECT_EQ(t->bytes, 1234u);
    EXPECT_FALSE(t->nul);
    EXPECT_EQ(hulp::lees_bestand(doel.pad / "Map" / "sub" / "a.txt"), (std::vector<uint8_t>{'a'}));
    EXPECT_TRUE(fs::is_symlink(doel.pad / "Map" / "link"));
    EXPECT_EQ(fs::read_symlink(doel.pad / "Map" / "link"), elders.pad / "geheim");
    EXPECT_EQ(kern::herstel_naar_map(std::nullopt, v, doel.pad.string(), false)->pad, (doel.pad / "Map (2)").string());
}

TEST(Uitvoer, BuffertKleineStukkenEnSchrijftGroteDoor) {
    hulp::TijdelijkeMap map;
    auto open = platform::maak_en_open_map(map.pad.string());
    ASSERT_TRUE(open);
    auto bestand = platform::maak_nieuw_bestand(*open, "uit");
    ASSERT_TRUE(bestand);
    // The writer takes over the open file, which is closed through sluit_uitvoer further on.
    auto u = kern::nieuwe_uitvoer(std::move(*bestand));
    std::vector<uint8_t> verwacht;
    // 100 bytes and then 4194254 pass the 4 MiB mark by 50, 5000000 is larger than 4 MiB by
    // itself, and the last 7 come after a large piece, where a mix-up in order would show.
    for (size_t n : {size_t{100}, size_t{4194304 - 50}, size_t{5000000}, size_t{7}}) {
        // The remainders are 100, 44, 80 and 7, so each piece has a byte of its own and a lost or
        // swapped piece changes the file.
        auto stuk = herhaal(static_cast<uint8_t>(n % 251), n);
        ASSERT_TRUE(kern::schrijf_uitvoer(u, stuk));
        verwacht.insert(verwacht.end(), stuk.begin(), stuk.end());
    }
    // Flushing comes before closing, so that bytes still in the buffer reach the file and a
    // failure to write them is noticed.
    ASSERT_TRUE(kern::spoel_uitvoer(u));
    kern::sluit_uitvoer(u);
    EXPECT_EQ(hulp::lees_bestand(map / "uit"), verwacht);
}

TEST(HerstelNaarMap, EenGefragmenteerdVolumeKomtByteVoorByteTerug) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    // Two files grown in turns, a cluster at a time, lie in each other's gaps.
    auto beeld = ntfs_hulp::bouw_volume(
        map.pad, "frag",
        {"mkdir -p docs ../orig/docs && for k in $(seq 1 40); do head -c 4096 /dev/urandom >> docs/groot.bin; "
         "head -c 4096 /dev/urandom >> tussen; done && head -c 1000 /dev/urandom >> docs/groot.bin && "
         "echo klein > docs/klein.txt && cp docs/groot.bin docs/klein.txt ../orig/docs/",
         "rm -r docs"},
        8);
    // Taken before the image is opened and compared at the end: scanning and restoring may not
    // change a byte of the source.
    std::string hash_voor = hulp::sha256(beeld);
    auto bron = ntfs_hulp::open_beeld(beeld);
    auto s = ntfs_hulp::scan(bron);
    const auto* groot = ntfs_hulp::zoek(s.vondsten, "groot.bin");
    ASSERT_NE(groot, nullptr);
    // Guards the test itself: if the file happened to lie in one run, the comparison below would
    // pass without testing fragments.
    EXPECT_GT(std::get<kern::Stukken>(groot->inhoud).stukken.size(), 1u);
    hulp::TijdelijkeMap doel;
    for (const char* naam : {"groot.bin", "klein.txt"}) {
        const auto* v = ntfs_hulp::zoek(s.vondsten, naam);
        ASSERT_NE(v, nullptr) << naam;
        EXPECT_EQ(v->staat, kern::Staat::Goed) << naam;
        auto t = kern::herstel_naar_map(bron, *v, doel.pad.string(), true);
        ASSERT_TRUE(t) << t.error();
        // The copies in orig were made before the folder was deleted, so they are the reference.
        // groot.bin holds 40 * 4096 + 1000 bytes, so a wrong cut in its last cluster changes the
        // hash.
        EXPECT_EQ(hulp::sha256(t->pad), hulp::sha256(map.pad / "orig" / "docs" / naam)) << naam;
        EXPECT_EQ(t->pad, (doel.pad / "docs" / naam).string());
    }
    EXPECT_EQ(hulp::sha256(beeld), hash_voor);
}

}  // namespace
