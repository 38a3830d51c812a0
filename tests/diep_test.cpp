// The deep scan's walk: reads, probing, skipping, numbering, reports, free clusters; and the real
// pictures planted in random bytes.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "hulp/hulp.hpp"
#include "kern/carve/diep.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/looppad.hpp"

using namespace kern;

namespace {

// A large source that is zeros except for planted pieces; some 4096-byte units may be unreadable.
class SchaarsBestand final : public BronBestand {
public:
    explicit SchaarsBestand(uint64_t lengte) : lengte_(lengte) {}
    void plant(uint64_t op, std::vector<uint8_t> bytes) { stukken_[op] = std::move(bytes); }
    std::set<uint64_t> onleesbaar;  // unit numbers (offset / 4096)
    uint64_t gelezen = 0;
    std::atomic<bool>* stop_bij = nullptr;  // set as soon as a read reaches stop_vanaf
    uint64_t stop_vanaf = 0;

    tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
        for (uint64_t e = pos / 4096; e * 4096 < pos + buf.size(); ++e)
            if (onleesbaar.contains(e)) return tl::unexpected(platform::fout_van_code(5));
        if (stop_bij && pos + buf.size() > stop_vanaf) stop_bij->store(true);
        if (pos >= lengte_) return size_t{0};
        size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), lengte_ - pos));
        gelezen += n;
        std::fill_n(buf.begin(), n, 0);
        for (const auto& [op, bytes] : stukken_) {
            uint64_t van = std::max(op, pos), tot = std::min(op + bytes.size(), pos + n);
            if (van < tot) std::copy(bytes.begin() + static_cast<long>(van - op), bytes.begin() + static_cast<long>(tot - op),
                                     buf.begin() + static_cast<long>(van - pos));
        }
        return n;
    }

private:
    uint64_t lengte_;
    std::map<uint64_t, std::vector<uint8_t>> stukken_;
};

// The smallest JPEG the marker walk accepts: APP0, a table segment, end of image (lengte >= 12).
std::vector<uint8_t> jpeg(size_t lengte) {
    std::vector<uint8_t> d = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00};
    size_t tabel = lengte - d.size() - 4 - 2;  // FF DB + length field + data, then FF D9
    d.insert(d.end(), {0xFF, 0xDB, static_cast<uint8_t>((tabel + 2) >> 8), static_cast<uint8_t>(tabel + 2)});
    d.insert(d.end(), tabel, 0x11);
    d.insert(d.end(), {0xFF, 0xD9});
    return d;
}

// A BMP header stating the given file size (the rest of the file is whatever follows).
std::vector<uint8_t> bmp(uint32_t grootte) {
    std::vector<uint8_t> d(64, 0);
    d[0] = 'B';
    d[1] = 'M';
    for (int i = 0; i < 4; ++i) d[2 + i] = static_cast<uint8_t>(grootte >> (8 * i));
    d[10] = 54;
    d[14] = 40;
    return d;
}

std::vector<uint8_t> png() {
    std::vector<uint8_t> d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    for (const char* soort : {"IHDR", "IEND"}) {
        std::vector<uint8_t> brok = {0, 0, 0, 0};
        brok.insert(brok.end(), soort, soort + 4);
        brok.insert(brok.end(), {1, 2, 3, 4});  // check value
        d.insert(d.end(), brok.begin(), brok.end());
    }
    return d;
}

// The header of a raw PSD of one channel, 1024 rows of `breedte` bytes: 40 + 1024 x breedte long.
std::vector<uint8_t> psd_rauw(uint32_t breedte) {
    std::vector<uint8_t> psd(64, 0);
    std::string kop = "8BPS";
    std::copy(kop.begin(), kop.end(), psd.begin());
    psd[5] = 1;   // version 1
    psd[13] = 1;  // 1 channel
    psd[16] = 0x04;  // height 1024 (0x00000400)
    for (int i = 0; i < 4; ++i) psd[18 + i] = static_cast<uint8_t>(breedte >> (8 * (3 - i)));
    psd[23] = 8;  // depth 8; colour, resources, layers: empty; compression 0
    return psd;
}

struct Uitkomst {
    std::vector<Vondst> lijst;
    std::vector<std::pair<Voortgang, std::vector<Vondst>>> meldingen;
};

Uitkomst scan(const Bron& bron, uint64_t blok, const VrijeClusters* vrij = nullptr, const BekendePlekken& bekend = {},
              uint32_t eerste = 1, bool gestopt = false, std::atomic<bool>* eigen_stop = nullptr) {
    Uitkomst u;
    std::atomic<bool> stop_hier{gestopt};
    std::atomic<bool>& stop = eigen_stop ? *eigen_stop : stop_hier;
    uint32_t teller = eerste;
    u.lijst = diepe_scan(bron, blok, vrij, bekend, stop, teller,
                         [&](Voortgang v, std::vector<Vondst> p) { u.meldingen.emplace_back(std::move(v), std::move(p)); });
    return u;
}

std::vector<uint64_t> plekken(const std::vector<Vondst>& lijst) {
    std::vector<uint64_t> uit;
    for (const auto& v : lijst) uit.push_back(*v.plek);
    return uit;
}

struct Schaars {
    std::shared_ptr<SchaarsBestand> bestand;
    Bron bron;
    explicit Schaars(uint64_t lengte) : bestand(std::make_shared<SchaarsBestand>(lengte)) {
        bron = bron_uit(bestand, lengte, "schaars");
    }
};

}  // namespace

TEST(DiepeScan, BlokEnLeesgrootte) {
    struct Geval {
        uint64_t gegeven, blok, lezing;
    };
    for (auto g : {Geval{0, 512, 8388608}, Geval{100, 512, 8388608}, Geval{4096, 4096, 8388608},
                   Geval{3000, 3000, 8388000}, Geval{4194304, 1048576, 8388608}}) {
        EXPECT_EQ(geklemde_blokgrootte(g.gegeven), g.blok) << g.gegeven;
        EXPECT_EQ(leesgrootte_voor(g.gegeven), g.lezing) << g.gegeven;
    }
}

TEST(DiepeScan, PlekTekstInVasteVorm) {
    EXPECT_EQ(plek_tekst(0), "gevonden op 0.0 MB");
    EXPECT_EQ(plek_tekst(1073741312), "gevonden op 1024.0 MB");
    EXPECT_EQ(plek_tekst(1073741824), "gevonden op 1.0 GB");
    EXPECT_EQ(plek_tekst(5ULL * 1073741824 + 536870912), "gevonden op 5.5 GB");
}

TEST(DiepeScan, LegeOfGestopteBronLeestNietsEnMeldtNiets) {
    Schaars leeg(0);
    auto u = scan(leeg.bron, 512);
    EXPECT_TRUE(u.lijst.empty());
    EXPECT_TRUE(u.meldingen.empty());

    Schaars vol(1048576);
    vol.bestand->plant(0, jpeg(100));
    auto g = scan(vol.bron, 512, nullptr, {}, 1, true);
    EXPECT_TRUE(g.lijst.empty());
    EXPECT_TRUE(g.meldingen.empty());
    EXPECT_EQ(vol.bestand->gelezen, 0u);
}

TEST(DiepeScan, NamenMappenNummersEnMeldingen) {
    Schaars s(3 * 8388608 + 1000);
    s.bestand->plant(0, png());
    s.bestand->plant(4096, jpeg(3000));
    s.bestand->plant(8388608 + 512, png());
    s.bestand->plant(2 * 8388608, bmp(70));
    auto u = scan(s.bron, 512, nullptr, {}, 7);

    ASSERT_EQ(u.lijst.size(), 4u);
    struct Verwacht {
        const char* naam;
        const char* map;
        uint64_t grootte;
        Soort soort;
    };
    const Verwacht verwacht[] = {{"PNG_00001.png", "\\Diepe scan\\Foto's", 32, Soort::Foto},
                                 {"JPG_00001.jpg", "\\Diepe scan\\Foto's", 3000, Soort::Foto},
                                 {"PNG_00002.png", "\\Diepe scan\\Foto's", 32, Soort::Foto},
                                 {"BMP_00001.bmp", "\\Diepe scan\\Foto's", 70, Soort::Foto}};
    for (size_t i = 0; i < 4; ++i) {
        const Vondst& v = u.lijst[i];
        EXPECT_EQ(v.naam, verwacht[i].naam);
        EXPECT_EQ(v.map, verwacht[i].map);
        EXPECT_EQ(v.grootte, verwacht[i].grootte);
        EXPECT_EQ(v.id, 0u);
        EXPECT_EQ(v.staat, Staat::Onbekend);
        EXPECT_EQ(v.herkomst, Herkomst::Diep);
        EXPECT_EQ(v.intact, 0);
        auto* reeks = std::get_if<Reeks>(&v.inhoud);
        ASSERT_TRUE(reeks);
        EXPECT_EQ(reeks->begin, *v.plek);
        EXPECT_EQ(reeks->lengte, v.grootte);
    }
    EXPECT_EQ(u.lijst[2].opm, "gevonden op 8.0 MB");

    // The copies sent to the melder carry consecutive ids from the caller's counter; the last
    // report is at 1000 per mille; every result is sent exactly once.
    std::vector<uint32_t> ids;
    for (const auto& [v, partij] : u.meldingen) {
        EXPECT_EQ(v.fase, "diep");
        EXPECT_EQ(v.tekst, "");
        for (const auto& r : partij) ids.push_back(r.id);
    }
    EXPECT_EQ(ids, (std::vector<uint32_t>{7, 8, 9, 10}));
    EXPECT_EQ(u.meldingen.back().first.promille, 1000u);
    EXPECT_EQ(u.meldingen.back().first.gevonden, 4u);
}

TEST(DiepeScan, OverslaanBinnenGevondenBestanden) {
    // Only block starts are probed, and none inside a file found below 512 MiB, in this read or,
    // for a file that runs on, in the reads it covers (they are not even made).
    Schaars s(40 * 1048576);
    // The second JPEG starts 2 KiB into the first (inside its table data) and runs on after it.
    auto eerste = jpeg(10240), tweede = jpeg(10240);
    std::copy_n(tweede.begin(), 10238 - 2048, eerste.begin() + 2048);
    eerste.insert(eerste.end(), tweede.begin() + (10240 - 2048), tweede.end());
    s.bestand->plant(0, eerste);
    s.bestand->plant(20480 + 7, jpeg(100));        // not at a block start
    s.bestand->plant(8388608 - 1024, bmp(9437184));  // 9 MiB, into the next read
    s.bestand->plant(8388608 + 4096, jpeg(200));   // inside the BMP
    s.bestand->plant(8388608 - 1024 + 9437184, jpeg(200));  // just after it
    auto u = scan(s.bron, 512);
    EXPECT_EQ(plekken(u.lijst), (std::vector<uint64_t>{0, 8388608 - 1024, 8388608 - 1024 + 9437184}));
    EXPECT_LT(s.bestand->gelezen, 40u * 1048576 - 8388608 + 1048576);  // the covered read was skipped
}

TEST(DiepeScan, GrootBestandVerbergtNietsEnBekendePlekkenWordenOvergeslagen) {
    // A PSD of 600 MiB (raw, 1 channel of 614400 x 1024 bytes) hides nothing inside it.
    Schaars s(700 * 1048576ULL);
    s.bestand->plant(0, psd_rauw(614400));
    s.bestand->plant(100 * 1048576, jpeg(500));
    s.bestand->plant(200 * 1048576, jpeg(500));
    BekendePlekken bekend{200 * 1048576};
    auto u = scan(s.bron, 4096, nullptr, bekend);
    ASSERT_EQ(u.lijst.size(), 2u);
    EXPECT_EQ(u.lijst[0].grootte, 40ULL + 614400 * 1024);
    EXPECT_EQ(u.lijst[0].naam, "PSD_00001.psd");
    EXPECT_EQ(*u.lijst[1].plek, 100u * 1048576);
}

TEST(DiepeScan, GrootBestandLaatGeenGroteBestandenInZichBeginnen) {
    // Large files overlapping a large file found before them are not listed (a sparse image would
    // give one per block); the small ones inside it are, and a large one after its end is too.
    const uint64_t mib = 1048576;
    Schaars s(1400 * mib);
    s.bestand->plant(0, psd_rauw(614400));                // 600 MiB
    s.bestand->plant(100 * mib, psd_rauw(614400));        // inside it, running beyond it
    s.bestand->plant(200 * mib, jpeg(500));               // inside it, small
    s.bestand->plant(300 * mib, psd_rauw(524288 + 1));    // inside it, wholly
    s.bestand->plant(600 * mib + 4096, psd_rauw(614400)); // after it
    auto u = scan(s.bron, 4096);
    EXPECT_EQ(plekken(u.lijst), (std::vector<uint64_t>{0, 200 * mib, 600 * mib + 4096}));
    EXPECT_EQ(u.lijst[2].naam, "PSD_00002.psd");
}

TEST(DiepeScan, BestandVoorbijHetEindeTeltNiet) {
    Schaars s(4096);
    s.bestand->plant(0, bmp(4097));
    s.bestand->plant(512, bmp(3584));  // ends exactly at the end
    auto u = scan(s.bron, 512);
    EXPECT_EQ(plekken(u.lijst), (std::vector<uint64_t>{512}));
}

TEST(DiepeScan, AlleenVrijeClustersVolgensDeClusterVanDeOffset) {
    // Clusters of 512 and a bitmap of 10 bytes: blocks 0..79 only; 80 and on lie beyond it.
    {
        Schaars s(1048576);
        for (uint64_t blok : {3, 5, 79, 80, 200}) s.bestand->plant(blok * 512, jpeg(100));
        std::vector<uint8_t> bitmap(10, 0);
        bitmap[0] = 1 << 5;  // cluster 5 in use
        VrijeClusters vrij{bitmap, 512};
        EXPECT_EQ(plekken(scan(s.bron, 512, &vrij).lijst), (std::vector<uint64_t>{3 * 512, 79 * 512}));
    }
    // Clusters of 2 MiB with blocks clamped to 1 MiB: block 2 lies in cluster 1, not in cluster 2.
    {
        Schaars s(8 * 1048576);
        for (uint64_t mib : {0, 1, 2, 3, 4, 5}) s.bestand->plant(mib * 1048576, jpeg(100));
        std::vector<uint8_t> bitmap = {0b00000101};  // clusters 0 and 2 in use, 1 and 3 free
        VrijeClusters vrij{bitmap, 2097152};
        EXPECT_EQ(plekken(scan(s.bron, 2097152, &vrij).lijst), (std::vector<uint64_t>{2 * 1048576, 3 * 1048576}));
    }
    // A read whose blocks are all in use is not made at all.
    {
        Schaars s(32 * 1048576);
        std::vector<uint8_t> bitmap(32 * 1048576 / 4096 / 8, 0xFF);
        bitmap[bitmap.size() - 1] = 0x7F;  // the last cluster free
        VrijeClusters vrij{bitmap, 4096};
        s.bestand->plant(32 * 1048576 - 4096, jpeg(100));
        EXPECT_EQ(plekken(scan(s.bron, 4096, &vrij).lijst), (std::vector<uint64_t>{32 * 1048576 - 4096}));
        EXPECT_LT(s.bestand->gelezen, 2u * 8388608);  // one read of 8 MiB and the hit's window
    }
}

TEST(DiepeScan, OnleesbareStukkenWordenNullenEnGeteld) {
    // Three bad units, one of them where the read after a jump over a found file begins (that read
    // starts off the 4096-byte grid); also through a window that itself starts off the grid.
    Schaars s(20 * 1048576);
    s.bestand->onleesbaar = {2, 3, 2048};
    s.bestand->plant(16384, bmp(8388608 - 16384 + 1536));
    s.bestand->plant(8388608 + 4096, jpeg(100));
    // Through the window at 512 the first read already ends inside unit 2048, and the read after
    // the jump touches it again: each read counts the units it touches.
    for (auto [begin, tekst] : {std::pair<uint64_t, const char*>{0, "3 onleesbare blokken overgeslagen"},
                                {512, "4 onleesbare blokken overgeslagen"}}) {
        Bron bron = bron_venster(s.bron, begin, s.bron.lengte);
        auto u = scan(bron, 512);
        EXPECT_EQ(plekken(u.lijst), (std::vector<uint64_t>{16384 - begin, 8388608 + 4096 - begin})) << begin;
        for (const auto& [v, partij] : u.meldingen) EXPECT_EQ(v.tekst, tekst) << begin;
    }
}

TEST(DiepeScan, NaEenStopMeldtDeLaatsteMeldingGeenTekst) {
    // The first read brings two unreadable units and a result; the stop comes while it is read,
    // before its report is due, so the result goes out in the one report after the loop.
    Schaars s(4 * 8388608);
    s.bestand->onleesbaar = {5, 6};
    s.bestand->plant(65536, jpeg(100));
    std::atomic<bool> stop{false};
    s.bestand->stop_bij = &stop;
    s.bestand->stop_vanaf = 1048576;
    auto u = scan(s.bron, 512, nullptr, {}, 1, false, &stop);
    EXPECT_EQ(plekken(u.lijst), (std::vector<uint64_t>{65536}));
    ASSERT_FALSE(u.meldingen.empty());
    const auto& [laatste, partij] = u.meldingen.back();
    EXPECT_EQ(laatste.promille, 1000u);
    EXPECT_EQ(laatste.gevonden, 1u);
    EXPECT_EQ(laatste.tekst, "");
    EXPECT_EQ(partij.size(), 1u);
}

// Real files of every family planted at block starts in random bytes: each is found at its place,
// with its type word and exactly its bytes, and nothing else is found.
TEST(DiepeScan, EchteBestandenInWillekeurigeBytes) {
    auto lijst = hulp::fixture("geplant.lijst");
    auto bron = open_kopie(hulp::fixture("geplant.img").string());
    ASSERT_TRUE(bron);
    auto u = scan(*bron, 512);
    std::map<uint64_t, const Vondst*> gevonden;
    for (const auto& v : u.lijst) gevonden[*v.plek] = &v;

    std::ifstream in(lijst);
    std::string pad, woord;
    uint64_t plek = 0, lengte = 0;
    size_t aantal = 0;
    while (in >> pad >> plek >> lengte >> woord) {
        ++aantal;
        ASSERT_TRUE(gevonden.contains(plek)) << pad;
        const Vondst& v = *gevonden[plek];
        EXPECT_EQ(v.ext, woord) << pad;
        ASSERT_EQ(v.grootte, lengte) << pad;
        std::vector<uint8_t> gedragen(lengte);
        ASSERT_TRUE(lees_op(*bron, std::get<Reeks>(v.inhoud).begin, gedragen));
        EXPECT_TRUE(gedragen == hulp::lees_bestand(hulp::fixtures() / pad)) << pad;
    }
    EXPECT_GT(aantal, 50u);
    EXPECT_EQ(u.lijst.size(), aantal);
}

namespace {

// A source that repeats one 512-byte block and counts what is read; past `budget` bytes it refuses
// every read, so a walk that reads the source again and again ends soon (and fails its count).
class HerhaaldBestand final : public BronBestand {
public:
    HerhaaldBestand(std::vector<uint8_t> blok, uint64_t lengte, uint64_t budget)
        : blok_(std::move(blok)), lengte_(lengte), budget_(budget) {}
    tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
        if (gelezen > budget_) return tl::unexpected(platform::fout_van_code(5));
        if (pos >= lengte_) return size_t{0};
        size_t n = static_cast<size_t>(std::min<uint64_t>(buf.size(), lengte_ - pos));
        for (size_t i = 0; i < n; ++i) buf[i] = blok_[(pos + i) % blok_.size()];
        gelezen += n;
        return n;
    }
    uint64_t gelezen = 0;

private:
    std::vector<uint8_t> blok_;
    uint64_t lengte_, budget_;
};

// Blocks whose every start is a header whose structure walk passes over all the headers after it,
// each walk ending in no file at the end of the source.
std::vector<uint8_t> vijandig_blok(std::string_view vorm) {
    std::vector<uint8_t> b(512, 0);
    auto zet = [&](size_t op, std::initializer_list<uint8_t> bytes) { std::copy(bytes.begin(), bytes.end(), b.begin() + op); };
    if (vorm == "jpeg") {
        zet(0, {0xFF, 0xD8, 0xFF, 0xFE, 0x01, 0xFE});  // a comment of 510 lands on the next block's comment
    } else if (vorm == "jpeg vulling") {
        // APP0, then fill bytes one at a time, then a comment that lands among the next block's
        // fill bytes: every hit joins the chain at its second step, and the chain has a step a byte.
        zet(0, {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02});
        std::fill(b.begin() + 6, b.begin() + 508, 0xFF);
        zet(508, {0xFF, 0xFE, 0x00, 0x08});
    } else if (vorm == "jpeg herstart") {
        // The same with restart markers, a step of two bytes each.
        zet(0, {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02});
        for (size_t i = 6; i < 508; i += 2) zet(i, {0xFF, static_cast<uint8_t>(0xD0 + i % 8)});
        zet(508, {0xFF, 0xFE, 0x00, 0x08});
    } else if (vorm == "gif subblokjes") {
        // Sub-blocks of one byte, the last of them landing on the next block's first.
        const std::string kop = "GIF89a";
        std::copy(kop.begin(), kop.end(), b.begin());
        zet(13, {0x21, 0xF9});
        for (size_t i = 15; i < 511; i += 2) b[i] = 1;
        b[511] = 15;
    } else if (vorm == "iso afwisselend") {
        // A file-type box, then a free box to the block after next: the hits take turns between two
        // chains of boxes that never meet, and no media box ever comes.
        zet(0, {0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm'});
        zet(16, {0, 0, 0x03, 0xF0, 'f', 'r', 'e', 'e'});
    } else if (vorm == "png afwisselend") {
        // The signature, then a chunk to the block after next's first chunk: two chains that never meet.
        zet(0, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0x03, 0xF4, 'a', 'b', 'C', 'd'});
    } else if (vorm == "gif") {
        const std::string kop = "GIF89a";
        std::copy(kop.begin(), kop.end(), b.begin());
        zet(13, {0x21, 0xF9, 255});  // sub-blocks at 15 and 271 land on the next block's 15
        b[271] = 255;
    } else if (vorm == "zip") {
        zet(0, {'P', 'K', 3, 4});
        b[26] = 1;  // a name of one byte
        b[30] = 'a';
        for (size_t i = 0; i < 7; ++i)  // end records whose directories would begin between block starts
            zet(40 + 60 * i, {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 107, 0, 0, 0});
    } else if (vorm.starts_with("tiff")) {
        // An IFD naming a pair of strip lists and 17 SubIFD lists of 100,000 values each, lists
        // that lie over the blocks after it; its next IFD is the next block's. What makes each hit
        // no file: an entry whose data end past the source, before or after the lists, a next IFD
        // past the source, a strip past 1 GiB (seen only once both lists are read), or a SubIFD,
        // taken on from the lists, whose one entry claims 2 GiB.
        auto u16 = [&](size_t op, uint16_t w) { zet(op, {uint8_t(w), uint8_t(w >> 8)}); };
        auto u32 = [&](size_t op, uint32_t w) { zet(op, {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)}); };
        zet(0, {'I', 'I', 0x2A, 0});
        u32(4, 8);
        std::vector<std::array<uint32_t, 4>> ingangen;
        if (vorm != "tiff subifd ver") ingangen = {{273, 4, 100000, 4096}, {279, 4, 100000, 8192}};
        const std::array<uint32_t, 4> ver{305, 1, 900000000, 16};
        if (vorm == "tiff") ingangen.push_back(ver);
        for (uint32_t k = 0; k < 17; ++k) ingangen.push_back({330, 4, 100000, 12288 + 512 * k});
        if (vorm == "tiff ver achteraan") ingangen.push_back(ver);
        u16(8, static_cast<uint16_t>(ingangen.size()));
        for (size_t i = 0; i < ingangen.size(); ++i) {
            u16(10 + 12 * i, static_cast<uint16_t>(ingangen[i][0]));
            u16(12 + 12 * i, static_cast<uint16_t>(ingangen[i][1]));
            u32(14 + 12 * i, ingangen[i][2]);
            u32(18 + 12 * i, ingangen[i][3]);
        }
        u32(10 + 12 * ingangen.size(), vorm == "tiff volgende ver" ? 900000000 : 520);
        if (vorm == "tiff strook ver") u32(500, 0xF0000000);
        if (vorm == "tiff subifd ver") {
            u32(508, 512 + 400);  // the block's last new value, so the SubIFD visited first
            zet(400, {1, 0, 49, 1, 1, 0});  // one entry: tag 305, type 1,
            u32(406, 0x7FFFFFFF);           // 2 GiB of bytes
        }
    }
    return b;
}

// `ketens` comment chains side by side, each stepping 512 bytes on through every block to the end
// of the source; the start of block k leads into chain k modulo `ketens`, so the hits take turns
// among chains that never meet.
std::vector<uint8_t> vervlochten(uint8_t ketens) {
    std::vector<uint8_t> b(512 * ketens, 0);
    for (size_t k = 0; k < ketens; ++k) {
        uint8_t* blok = b.data() + 512 * k;
        const uint16_t sprong = 514 + 4 * k;  // from 4 past the comment's header into the next block's chain k
        const std::array<uint8_t, 6> kop{0xFF, 0xD8, 0xFF, 0xFE, static_cast<uint8_t>(sprong >> 8), static_cast<uint8_t>(sprong)};
        std::copy(kop.begin(), kop.end(), blok);
        for (size_t c = 0; c < ketens; ++c) {
            const std::array<uint8_t, 4> stap{0xFF, 0xFE, 0x01, 0xFE};  // a comment of 510: the same place a block on
            std::copy(stap.begin(), stap.end(), blok + 6 + 4 * c);
        }
    }
    return b;
}

}  // namespace

TEST(DiepeScan, KetensOverAlleKoppenHeenWordenEenKeerGelopen) {
    // 16 MiB of one such block: the walk reads the source about once, not once per hit.
    const uint64_t lengte = 16 * 1048576;
    for (std::string_view vorm : {"jpeg", "jpeg vulling", "gif", "zip", "tiff", "tiff ver achteraan", "tiff volgende ver",
                                  "jpeg herstart", "gif subblokjes", "tiff strook ver", "tiff subifd ver", "iso afwisselend", "png afwisselend"}) {
        SCOPED_TRACE(vorm);
        auto bestand = std::make_shared<HerhaaldBestand>(vijandig_blok(vorm), lengte, 8 * lengte);
        Bron bron = bron_uit(bestand, lengte, "vijandig");
        auto u = scan(bron, 512);
        EXPECT_TRUE(u.lijst.empty());
        EXPECT_LT(bestand->gelezen, 3 * lengte);
        EXPECT_TRUE(u.meldingen.back().first.tekst.empty());  // nothing was refused
    }
}

TEST(DiepeScan, VervlochtenKetensWordenElkEenKeerGelopen) {
    // 16 chains side by side: each is walked once, by the first hit that leads into it, not once
    // for every hit that takes its turn in it. Each walk of a chain reads the source once.
    const uint64_t lengte = 16 * 1048576;
    auto bestand = std::make_shared<HerhaaldBestand>(vervlochten(16), lengte, 64 * lengte);
    Bron bron = bron_uit(bestand, lengte, "vervlochten");
    auto u = scan(bron, 512);
    EXPECT_TRUE(u.lijst.empty());
    EXPECT_LT(bestand->gelezen, (16 + 4) * lengte);
    EXPECT_TRUE(u.meldingen.back().first.tekst.empty());  // nothing was refused
}

TEST(DiepeScan, RijenKleineStappenLooptDeKetenInGroteStappen) {
    // Fill bytes, restarts and one-byte sub-blocks that every hit joins: the chain the hits share
    // takes such a run a few steps per block, not a step every byte or two, and every hit gets what
    // a walk of its own gives (here: nothing, the walk runs past the source).
    const uint64_t lengte = 4 * 1048576;
    struct Geval {
        std::string_view vorm, regel;
        std::optional<Treffer> (*lengte)(Leesvenster&);
    };
    for (const Geval& g : {Geval{"jpeg vulling", "jpeg", jpg_lengte}, Geval{"jpeg herstart", "jpeg", jpg_lengte},
                           Geval{"gif subblokjes", "gif", gif_lengte}}) {
        SCOPED_TRACE(g.vorm);
        const auto blok = vijandig_blok(g.vorm);
        std::vector<uint8_t> beeld;
        while (beeld.size() < lengte) beeld.insert(beeld.end(), blok.begin(), blok.end());
        Bron bron = bron_uit(std::make_shared<GeheugenBestand>(beeld), lengte, "vijandig");
        ZoekGeheugen geheugen;
        for (uint64_t h = 0; h < lengte; h += 512) {
            auto v = venster_op(bron, h, &geheugen);
            v.voorraad = Bytes(beeld).subspan(h);  // as the walk hands its bytes to the rule
            ASSERT_FALSE(g.lengte(v)) << h;
        }
        EXPECT_LT(std::any_cast<Ketens&>(geheugen.per_regel.at(std::string(g.regel))).gelopen, lengte / 64);
        for (uint64_t h : {0u, 512u * 4000}) {
            auto v = venster_op(bron, h);
            EXPECT_FALSE(g.lengte(v)) << h;
        }
    }
}

namespace {

// The walk's outcome as lines: every result, the ids handed out and the last report's text.
std::vector<std::string> walk_met(const Bron& bron, uint64_t blok, const VrijeClusters* vrij, unsigned lezers) {
    std::atomic<bool> stop{false};
    uint32_t teller = 1;
    std::string laatste;
    std::vector<std::string> uit;
    for (const auto& v : diepe_scan(bron, blok, vrij, {}, stop, teller,
                                    [&](Voortgang p, std::vector<Vondst>) { laatste = p.tekst; }, lezers))
        uit.push_back(std::to_string(*v.plek) + " " + v.naam + " " + std::to_string(v.grootte) + " " + v.opm);
    uit.push_back(std::to_string(teller) + " " + laatste);
    return uit;
}

// Each read is made in pieces by several threads at once: the results, their numbers and the count
// of unreadable pieces are those of one thread reading piece after piece. On the fixtures' real
// files, on a window that starts off the medium's 4096-byte units, with files and unreadable units
// at the edges of pieces and reads, with blocks of several sizes and on free clusters only.
TEST(DiepeScan, ReadsInPiecesOnSeveralThreadsGiveTheWalkOfOne) {
    auto geplant = open_kopie(hulp::fixture("geplant.img").string());
    ASSERT_TRUE(geplant);
    for (const Bron& bron : {*geplant, bron_venster(*geplant, 1536, geplant->lengte - 5000)})
        for (uint64_t blok : {512u, 4096u}) {
            auto een = walk_met(bron, blok, nullptr, 0);
            if (blok == 512) {
                EXPECT_GT(een.size(), 5u);
            }
            EXPECT_EQ(een, walk_met(bron, blok, nullptr, 3)) << bron.begin << " " << blok;
            // Out of the system's cache the helpers' reads come in one stream: the same walk.
            hulp::uit_de_cache(hulp::fixture("geplant.img"));
            EXPECT_EQ(een, walk_met(bron, blok, nullptr, 3)) << bron.begin << " " << blok << " koud";
        }

    const uint64_t mib = 1048576;
    Schaars s(30 * mib + 777);
    for (uint64_t op : {mib - 512, 2 * mib - 1024, 8 * mib - 512, 8 * mib, 16 * mib + 4096 * 3, 30 * mib - 4096})
        s.bestand->plant(op, jpeg(3000));
    s.bestand->plant(12 * mib - 1024, bmp(5 * mib));  // across a read, so that the next read starts after it
    s.bestand->onleesbaar = {255, 256, 2047, 4100};
    std::vector<uint8_t> bitmap(8 * mib / 4096 / 8, 0x0F);
    VrijeClusters vrij{bitmap, 4096};
    for (const Bron& bron : {s.bron, bron_venster(s.bron, 512, s.bron.lengte - 512), bron_venster(s.bron, 3584, 20 * mib)}) {
        auto een = walk_met(bron, 512, nullptr, 0);
        EXPECT_EQ(een, walk_met(bron, 512, nullptr, 3)) << bron.begin;
        EXPECT_EQ(walk_met(bron, 4096, &vrij, 0), walk_met(bron, 4096, &vrij, 3)) << bron.begin;
    }
    EXPECT_GE(walk_met(s.bron, 512, nullptr, 0).size(), 5u);
    EXPECT_GE(walk_met(bron_venster(s.bron, 3584, 20 * mib), 512, nullptr, 0).size(), 4u);

    // A window 4095 bytes into the medium: block starts at its last byte of a unit, so a signature's
    // first two bytes lie across two pieces of a read.
    Schaars t(10 * mib);
    for (uint64_t op : {mib - 1, 3 * mib - 1, 5 * mib + 511}) t.bestand->plant(op, jpeg(3000));
    const Bron venster = bron_venster(t.bron, 4095, 9 * mib);
    auto een = walk_met(venster, 512, nullptr, 0);
    EXPECT_EQ(een.size(), 4u);
    EXPECT_EQ(een, walk_met(venster, 512, nullptr, 3));
}

}  // namespace
