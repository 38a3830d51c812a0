/*
 * Checks how a Bron is opened, narrowed and read, and how a boot sector and an access error are
 * put into words. The reading tests wrap an in-memory ProefBestand in a Bron, call lees_op or
 * lees_met_gaten, and then look at the bytes delivered and often at the log of raw reads, since
 * the size and place of those reads are part of what is promised. The opening tests use fixture
 * images and temporary directories instead, and the drive test also steers the lookup through an
 * environment variable, which must be set before the drives are opened.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <numeric>
#include <set>

#include "hulp/hulp.hpp"
#include "kern/bron.hpp"
#include "platform/fout.hpp"

using namespace kern;

namespace {

// Bytes in memory that remember every read and fail reads touching chosen 4096-byte units,
// as a bad sector does below the raw read.
class ProefBestand final : public BronBestand {
public:
    explicit ProefBestand(size_t grootte, std::set<uint64_t> slecht = {}) : data(grootte), slecht(std::move(slecht)) {
        // The i / 4096 term tells the units apart: i * 7 alone repeats every 256 bytes, so unit 1
        // would equal unit 0. With it, byte 0 is 0 and byte 4096 is 1, and data taken from the
        // wrong unit fails the comparison.
        for (size_t i = 0; i < grootte; ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    }
    tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
        // Logged before the checks below, so failed and empty reads count too.
        lezingen.emplace_back(pos, buf.size());
        // The last unit is found from the last byte, not the end: 4096 bytes at 4096 touch only
        // unit 1, as 8191 / 4096 is 1. The size test keeps an empty read at 0 from wrapping below
        // zero.
        for (uint64_t e = pos / 4096; buf.size() > 0 && e <= (pos + buf.size() - 1) / 4096; ++e)
            if (slecht.count(e)) return tl::unexpected(platform::fout_van_code(EIO));
        if (pos >= data.size()) return size_t{0};
        size_t n = std::min<size_t>(buf.size(), data.size() - pos);
        std::copy_n(data.begin() + static_cast<long>(pos), n, buf.begin());
        return n;
    }
    std::vector<uint8_t> data;
    std::set<uint64_t> slecht;
    std::vector<std::pair<uint64_t, size_t>> lezingen;
};

struct Opstelling {
    explicit Opstelling(size_t grootte, std::set<uint64_t> slecht = {})
        : bestand(std::make_shared<ProefBestand>(grootte, std::move(slecht))),
          bron(bron_uit(bestand, grootte, "proef")) {}
    // Declared before bron, whose initializer uses it. The tests keep this pointer to reach the
    // log and the data behind the Bron.
    std::shared_ptr<ProefBestand> bestand;
    Bron bron;
};

}  // namespace

TEST(LeesOp, UitgelijndLeestRechtstreeks) {
    Opstelling o(3 * 4096);
    std::vector<uint8_t> buf(4096);
    ASSERT_EQ(lees_op(o.bron, 4096, buf).value(), 4096u);
    ASSERT_EQ(o.bestand->lezingen.size(), 1u);
    EXPECT_EQ(o.bestand->lezingen[0], (std::pair<uint64_t, size_t>{4096, 4096}));
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), o.bestand->data.begin() + 4096));
}

TEST(LeesOp, OnuitgelijndVerbreedtTotEenheid) {
    Opstelling o(3 * 4096);
    std::vector<uint8_t> buf(10);
    ASSERT_EQ(lees_op(o.bron, 4100, buf).value(), 10u);
    ASSERT_EQ(o.bestand->lezingen.size(), 1u);
    // Ten bytes at 4100 lie within unit 1, so one whole unit is read and the answer is taken from
    // its offset 4.
    EXPECT_EQ(o.bestand->lezingen[0], (std::pair<uint64_t, size_t>{4096, 4096}));
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), o.bestand->data.begin() + 4100));
}

TEST(LeesOp, GrenzenVanHetVenster) {
    Opstelling o(10000);  // eind is no multiple of 4096
    std::vector<uint8_t> buf(5000);
    EXPECT_EQ(lees_op(o.bron, 10000, buf).value(), 0u);  // at lengte: nothing
    EXPECT_EQ(lees_op(o.bron, 9000, buf).value(), 1000u);
    // widened only up to eind: 8192 .. 10000
    EXPECT_EQ(o.bestand->lezingen.back(), (std::pair<uint64_t, size_t>{8192, 1808}));
    EXPECT_EQ(lees_op(o.bron, 0, std::span<uint8_t>()).value(), 0u);
}

TEST(BronVenster, VerschuiftEnKrimpt) {
    Opstelling o(10000);
    // Asks for 100000 bytes where 5904 remain after 4096, so the length is cut to the source's
    // end.
    Bron v = bron_venster(o.bron, 4096, 100000);
    EXPECT_EQ(v.begin, 4096u);
    EXPECT_EQ(v.lengte, 10000u - 4096u);
    EXPECT_EQ(v.eind, 10000u);
    // A start past the end is pulled back to 10000, which leaves an empty window and not a length
    // below zero.
    Bron achter = bron_venster(o.bron, 20000, 10);
    EXPECT_EQ(achter.begin, 10000u);
    EXPECT_EQ(achter.lengte, 0u);
    std::vector<uint8_t> buf(4);
    // Positions count from the window's begin: 4 in v is byte 4100 of the source.
    ASSERT_EQ(lees_op(v, 4, buf).value(), 4u);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), o.bestand->data.begin() + 4100));
}

TEST(LeesMetGaten, EenSlechteEenheidKostEenStuk) {
    Opstelling o(6 * 4096, {2});
    // Filled with 0xEE so that the zeros expected in unit 2 must have been written by the call.
    std::vector<uint8_t> buf(5 * 4096, 0xEE);
    auto r = lees_met_gaten(o.bron, 0, buf);
    // The unreadable piece counts as covered; slecht alone tells that it holds zeros instead of
    // data.
    EXPECT_EQ(r.gedekt, buf.size());
    EXPECT_EQ(r.slecht, 1u);
    EXPECT_TRUE(std::all_of(buf.begin() + 2 * 4096, buf.begin() + 3 * 4096, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::equal(buf.begin() + 3 * 4096, buf.end(), o.bestand->data.begin() + 3 * 4096));

    // From an unaligned offset the pieces still follow the source's own units: one bad unit, one piece.
    std::vector<uint8_t> scheef(3 * 4096);
    // Pieces cut every 4096 bytes from 4196 would split at 8292, inside bad unit 2 (8192 to
    // 12288), and two would fail.
    auto s = lees_met_gaten(o.bron, 4096 + 100, scheef);
    EXPECT_EQ(s.gedekt, scheef.size());
    EXPECT_EQ(s.slecht, 1u);
}

TEST(LeesMetGaten, VoorbijHetEinde) {
    Opstelling o(4096, {0});
    std::vector<uint8_t> buf(100);
    // Beyond the end nothing is covered and nothing counts as bad, even on a source with a bad
    // unit.
    auto r = lees_met_gaten(o.bron, 8192, buf);
    EXPECT_EQ(r.gedekt, 0u);
    EXPECT_EQ(r.slecht, 0u);
}

TEST(OpenKopie, VoetEnFouten) {
    auto vol = open_kopie(hulp::fixture("ntfs-vol.img").string());
    auto vhd = open_kopie(hulp::fixture("vast.vhd").string());
    ASSERT_TRUE(vol && vhd);
    EXPECT_EQ(vhd->lengte, vol->lengte);  // the footer is left out
    EXPECT_EQ(vhd->eind, vhd->lengte);
    EXPECT_EQ(vhd->naam, "vast.vhd");
    EXPECT_FALSE(vhd->letter);

    hulp::TijdelijkeMap map;
    // exactly 512 bytes that begin with the footer word: not tested for a footer
    std::vector<uint8_t> klein(512, 0);
    std::copy_n("conectix", 8, klein.begin());
    hulp::schrijf_bestand(map / "512.img", klein);
    EXPECT_EQ(open_kopie((map / "512.img").string())->lengte, 512u);

    auto weg = open_kopie((map / "bestaat-niet.img").string());
    ASSERT_FALSE(weg);
    EXPECT_EQ(platform::fout_tekst(weg.error()), "No such file or directory (os error 2)");
    auto mapfout = open_kopie(map.pad.string());
    ASSERT_FALSE(mapfout);
    // On Linux a plain read-only open of a directory succeeds, so open_kopie has to report EISDIR
    // itself or from a later step.
    EXPECT_EQ(mapfout.error().code, EISDIR);
    EXPECT_EQ(open_kopie(hulp::fixture("leeg.img").string())->lengte, 0u);
}

TEST(OpenSchijf, KaartEnOnbekendeLetters) {
    hulp::TijdelijkeMap map;
    std::filesystem::create_symlink(hulp::fixture("ntfs-vol.img"), map / "e::");
    setenv("NORVI_SCHIJVEN", map.pad.c_str(), 1);
    auto groot = open_schijf('E');
    auto klein = open_schijf('e');
    ASSERT_TRUE(groot && klein);
    EXPECT_EQ(klein->naam, "E:");
    EXPECT_EQ(klein->letter, 'E');
    EXPECT_EQ(groot->lengte, 16u << 20);
    for (char c : {'F', '1', ':', '\\', '\0'}) EXPECT_FALSE(open_schijf(c)) << int(c);
    // Fails before the link exists and succeeds after it, so a failed lookup must not be
    // remembered.
    EXPECT_FALSE(open_toestel(0));
    std::filesystem::create_symlink(hulp::fixture("mbr.img"), map / "PhysicalDrive0");
    auto schijf = open_toestel(0);
    ASSERT_TRUE(schijf);
    EXPECT_EQ(schijf->naam, "Schijf 0");
    unsetenv("NORVI_SCHIJVEN");
}

TEST(BestandssysteemVan, Volgorde) {
    auto sector = [](std::initializer_list<std::pair<size_t, std::string_view>> velden) {
        std::vector<uint8_t> s(512, 0);
        for (auto [o, t] : velden) std::copy(t.begin(), t.end(), s.begin() + static_cast<long>(o));
        return s;
    };
    // Both marks are present, and the name at offset 3 wins over the one at 82.
    EXPECT_EQ(bestandssysteem_van(sector({{3, "NTFS    "}, {82, "FAT32"}})), "NTFS");
    EXPECT_EQ(bestandssysteem_van(sector({{3, "EXFAT   "}})), "exFAT");
    EXPECT_EQ(bestandssysteem_van(sector({{54, "FAT16"}})), "FAT");
    // Beginning with FAT is not enough at offset 54.
    EXPECT_EQ(bestandssysteem_van(sector({{54, "FAT14"}})), "?");
    EXPECT_EQ(bestandssysteem_van(sector({{3, "ReFS"}})), "ReFS");
    EXPECT_EQ(bestandssysteem_van(sector({{0, "\xEB\x76\x90\x52"}})), "ReFS");
    EXPECT_EQ(bestandssysteem_van(std::vector<uint8_t>(512, 0)), "?");
    for (const char* naam : {"fat12.img", "fat32.img", "exfat.img", "ntfs-vol.img"}) {
        auto data = hulp::lees_bestand(hulp::fixture(naam));
        data.resize(512);
        EXPECT_NE(bestandssysteem_van(data), "?") << naam;
    }
    EXPECT_EQ(bestandssysteem_van(std::vector<uint8_t>(10, 0)), "?");  // short input is no error
}

TEST(ToegangMelding, Teksten) {
    EXPECT_EQ(toegang_melding(platform::fout_van_code(EACCES)),
              "Geen toegang: NorviSalv heeft beheerdersrechten nodig om een schijf rechtstreeks te lezen.");
    EXPECT_EQ(toegang_melding(platform::fout_van_code(EIO)),
              "Kan de schijf niet lezen: Input/output error (os error 5)");
}

namespace {

// A sparse image's holes are not read but filled with zeros: every read gives the bytes a read of
// the same image without holes gives, at a hole, across a hole's end, in the data, and at the end.
TEST(LeesOp, GatenVanEenIjlBestandAlsNullen) {
    hulp::TijdelijkeMap map;
    const uint64_t mib = 1048576;
    std::vector<uint8_t> vol(3 * mib + 1000, 0);
    // The second run starts on the last byte of a 4096-byte unit and goes on into the next one;
    // the third ends exactly at the end of the image.
    for (uint64_t op : {mib + 100, 2 * mib + 4095, 3 * mib + 990})
        for (uint64_t i = 0; i < 10 && op + i < vol.size(); ++i) vol[op + i] = static_cast<uint8_t>(op + i + 1);
    hulp::schrijf_bestand(map.pad / "vol.img", vol);
    {
        // The same bytes with holes: only the blocks with data are written.
        std::FILE* f = std::fopen((map.pad / "ijl.img").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        for (uint64_t op : {mib, 2 * mib, 3 * mib}) {
            std::fseek(f, static_cast<long>(op), SEEK_SET);
            // The last block is cut to the 1000 bytes left, which gives both files the same
            // length. Seeking past the end before writing is what leaves the holes, where the file
            // system supports them.
            std::fwrite(vol.data() + op, 1, std::min<uint64_t>(8192, vol.size() - op), f);
        }
        std::fclose(f);
    }
    auto a = open_kopie((map.pad / "vol.img").string());
    auto b = open_kopie((map.pad / "ijl.img").string());
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->lengte, b->lengte);
    for (auto [op, n] : std::vector<std::pair<uint64_t, uint64_t>>{
             {0, vol.size()}, {0, mib + 200}, {4096, mib}, {mib + 96, 8}, {2 * mib - 100, 5000}, {3 * mib, 5000}, {vol.size() - 5, 100}}) {
        // The two fills differ, so a byte that neither read wrote shows up as a difference.
        std::vector<uint8_t> x(n, 0xAA), y(n, 0x55);
        auto nx = lees_op(*a, op, x), ny = lees_op(*b, op, y);
        ASSERT_TRUE(nx && ny);
        EXPECT_EQ(*nx, *ny) << op;
        // Drops the untouched tail after a short read: 5000 bytes asked at 3 MiB give 1000, and
        // the rest still holds the unequal fills.
        x.resize(*nx);
        y.resize(*ny);
        EXPECT_EQ(x, y) << op << " " << n;
    }
}

}  // namespace
