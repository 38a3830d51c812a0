// The length rules of the picture families and TIFF, on small structures that show each edge.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "carve_regels.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/lijstgeheugen.hpp"

using namespace kern;

namespace kern {
void PrintTo(const Treffer& t, std::ostream* os) { *os << "(" << t.woord << ", " << t.lengte << ")"; }
}  // namespace kern

namespace {

using Regel = std::optional<Treffer> (*)(Leesvenster&);

std::optional<Treffer> meet(Regel regel, const std::vector<uint8_t>& d) {
    Bron bron = bron_uit(std::make_shared<GeheugenBestand>(d), d.size(), "t");
    auto v = venster_op(bron, 0);
    return regel(v);
}

std::vector<uint8_t> bytes(std::initializer_list<int> l) {
    std::vector<uint8_t> d;
    for (int b : l) d.push_back(static_cast<uint8_t>(b));
    return d;
}

void voeg(std::vector<uint8_t>& d, const std::vector<uint8_t>& meer) { d.insert(d.end(), meer.begin(), meer.end()); }

// A writer of numbers at fixed places, in either byte order.
struct Schrijver {
    std::vector<uint8_t> d;
    bool klein = true;
    explicit Schrijver(size_t n, bool klein_eind = true) : d(n, 0), klein(klein_eind) {}
    void u16(size_t o, uint32_t w) {
        for (int i = 0; i < 2; ++i) d[o + (klein ? i : 1 - i)] = static_cast<uint8_t>(w >> (8 * i));
    }
    void u32(size_t o, uint64_t w) {
        for (int i = 0; i < 4; ++i) d[o + (klein ? i : 3 - i)] = static_cast<uint8_t>(w >> (8 * i));
    }
    void tekst(size_t o, std::string_view t) { std::copy(t.begin(), t.end(), d.begin() + static_cast<long>(o)); }
};

const auto GEEN = std::optional<Treffer>{};
Treffer T(const char* w, uint64_t l) { return Treffer{w, l}; }

}  // namespace

TEST(JpegLengte, MarkerwandelingEnEntropiedata) {
    const auto app0 = bytes({0xFF, 0xE0, 0x00, 0x04, 0x4A, 0x46});
    const auto dqt = bytes({0xFF, 0xDB, 0x00, 0x03, 0x00});
    const auto sof = bytes({0xFF, 0xC0, 0x00, 0x02});
    const auto sos = bytes({0xFF, 0xDA, 0x00, 0x02});
    auto jpeg = [](std::initializer_list<std::vector<uint8_t>> delen) {
        auto d = bytes({0xFF, 0xD8});
        for (const auto& deel : delen) voeg(d, deel);
        voeg(d, bytes({0x55, 0x55, 0x55}));  // whatever follows the file
        return d;
    };
    struct Geval {
        const char* wat;
        std::vector<uint8_t> d;
        std::optional<Treffer> verwacht;
    };
    const Geval gevallen[] = {
        {"APP0 tables frame scan, data ending in FF D9",
         jpeg({app0, dqt, sof, sos, bytes({0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56, 0xFF, 0xD9})}), T("jpg", 30)},
        {"only APP0: one segment", jpeg({app0, bytes({0xFF, 0xD9})}), GEEN},
        {"APP0 and a table", jpeg({app0, dqt, bytes({0xFF, 0xD9})}), T("jpg", 15)},
        {"fill bytes and a restart marker between segments", jpeg({app0, bytes({0xFF, 0xFF, 0xFF, 0xD0}), dqt, bytes({0xFF, 0xD9})}),
         T("jpg", 19)},
        {"FF FF D9 in scan data ends after the D9", jpeg({app0, sos, bytes({0x01, 0xFF, 0xFF, 0xD9})}), T("jpg", 16)},
        {"a second scan after tables (progressive)",
         jpeg({app0, sos, bytes({0x01, 0x02}), bytes({0xFF, 0xC4, 0x00, 0x02}), sos, bytes({0x03, 0xFF, 0xD9})}), T("jpg", 25)},
        {"a second start of image", jpeg({bytes({0xFF, 0xD8}), app0, dqt, bytes({0xFF, 0xD9})}), GEEN},
        {"segment length below 2", jpeg({app0, bytes({0xFF, 0xDB, 0x00, 0x01}), bytes({0xFF, 0xD9})}), GEEN},
        {"no FF where a marker should be", jpeg({app0, bytes({0x00, 0xDB, 0x00, 0x02}), bytes({0xFF, 0xD9})}), GEEN},
        {"scan data that never end", jpeg({app0, dqt, sos, bytes({0x01, 0x02})}), GEEN},
    };
    for (const auto& g : gevallen) EXPECT_EQ(meet(jpg_lengte, g.d), g.verwacht) << g.wat;
}

TEST(JpegLengte, MarkerketenVoorbij200MiBGeeftNiets) {
    // Segments of 65535 bytes chained past 200 MiB are given up without reading them all.
    const uint64_t n = 209715200 / 65537 + 2;
    std::vector<uint8_t> d = {0xFF, 0xD8};
    d.reserve(n * 65537 + 16);
    for (uint64_t i = 0; i < n; ++i) {
        voeg(d, bytes({0xFF, 0xE1, 0xFF, 0xFF}));
        d.resize(d.size() + 65533, 0);
    }
    voeg(d, bytes({0xFF, 0xD9}));
    EXPECT_EQ(meet(jpg_lengte, d), GEEN);
}

TEST(PngLengte, Brokken) {
    auto brok = [](const char* soort, uint32_t lengte, size_t data) {
        auto d = bytes({int(lengte >> 24), int(lengte >> 16 & 0xFF), int(lengte >> 8 & 0xFF), int(lengte & 0xFF)});
        d.insert(d.end(), soort, soort + 4);
        d.resize(d.size() + data + 4, 0x42);
        return d;
    };
    auto png = [](std::initializer_list<std::vector<uint8_t>> brokken) {
        auto d = bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
        for (const auto& b : brokken) voeg(d, b);
        d.resize(d.size() + 20, 0x33);
        return d;
    };
    EXPECT_EQ(meet(png_lengte, png({brok("IHDR", 13, 13), brok("IDAT", 5, 5), brok("IEND", 0, 0)})), T("png", 8 + 25 + 17 + 12));
    EXPECT_EQ(meet(png_lengte, png({brok("IHDR", 13, 13), brok("IDAT", 5, 5), brok("IE5D", 0, 0)})), GEEN);
    EXPECT_EQ(meet(png_lengte, png({brok("IHDR", 536870913, 0)})), GEEN);
    EXPECT_EQ(meet(png_lengte, png({brok("IHDR", 13, 13)})), GEEN);  // no IEND before the source ends
}

TEST(GifLengte, Blokken) {
    auto gif = [](int vlaggen, std::initializer_list<std::vector<uint8_t>> blokken) {
        Schrijver s(13);
        s.tekst(0, "GIF89a");
        s.d[10] = static_cast<uint8_t>(vlaggen);
        auto d = s.d;
        if (vlaggen & 0x80) d.resize(d.size() + (3u << ((vlaggen & 7) + 1)), 0x77);
        for (const auto& b : blokken) voeg(d, b);
        d.resize(d.size() + 10, 0x99);
        return d;
    };
    const auto ext = bytes({0x21, 0xF9, 0x04, 1, 2, 3, 4, 0x00});
    // image descriptor with a local colour table of 2 x 3 bytes, code size, two sub-blocks
    const auto beeld = bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x80, 1, 2, 3, 4, 5, 6, 0x02, 0x02, 0xAA, 0xBB, 0x01, 0xCC, 0x00});
    EXPECT_EQ(meet(gif_lengte, gif(0x87, {bytes({0x3B})})), T("gif", 13 + 768 + 1));
    EXPECT_EQ(meet(gif_lengte, gif(0x00, {ext, beeld, bytes({0x3B})})), T("gif", 13 + 8 + 23 + 1));
    EXPECT_EQ(meet(gif_lengte, gif(0x00, {bytes({0x00})})), GEEN);
    EXPECT_EQ(meet(gif_lengte, gif(0x00, {bytes({0x21, 0xF9, 0x04, 1})})), GEEN);  // cut short
}

TEST(BmpLengte, KopGrootte) {
    auto bmp = [](uint32_t grootte, uint32_t pixels) {
        Schrijver s(200);
        s.tekst(0, "BM");
        s.u32(2, grootte);
        s.u32(10, pixels);
        s.u32(14, 40);
        return s.d;
    };
    EXPECT_EQ(meet(bmp_lengte, bmp(64, 54)), GEEN);
    EXPECT_EQ(meet(bmp_lengte, bmp(65, 54)), T("bmp", 65));
    EXPECT_EQ(meet(bmp_lengte, bmp(100, 100)), GEEN);  // pixels not before the end
    EXPECT_EQ(meet(bmp_lengte, bmp(524288001, 54)), GEEN);
}

TEST(PsdLengte, KopSectiesEnBeelddata) {
    auto psd = [](int versie, uint32_t kanalen, uint32_t hoogte, uint32_t breedte, uint32_t diepte, int compressie,
                  std::vector<uint32_t> tellingen = {}) {
        Schrijver s(26, false);
        s.tekst(0, "8BPS");
        s.u16(4, static_cast<uint32_t>(versie));
        s.u16(12, kanalen);
        s.u32(14, hoogte);
        s.u32(18, breedte);
        s.u16(22, diepte);
        auto d = s.d;
        voeg(d, bytes({0, 0, 0, 3, 9, 9, 9}));  // colour-mode data of 3 bytes
        voeg(d, bytes({0, 0, 0, 0}));           // no image resources
        if (versie == 1) voeg(d, bytes({0, 0, 0, 1, 7})); else voeg(d, bytes({0, 0, 0, 0, 0, 0, 0, 1, 7}));
        voeg(d, bytes({0, compressie}));
        for (uint32_t t : tellingen) {
            if (versie == 1) voeg(d, bytes({int(t >> 8), int(t & 0xFF)}));
            else voeg(d, bytes({0, 0, int(t >> 8), int(t & 0xFF)}));
        }
        d.resize(d.size() + 200, 0x5A);
        return d;
    };
    const uint64_t kop = 26 + 7 + 4 + 5;  // up to the compression field, version 1
    EXPECT_EQ(meet(psd_lengte, psd(1, 3, 2, 10, 8, 0)), T("psd", kop + 2 + 60));
    EXPECT_EQ(meet(psd_lengte, psd(1, 1, 3, 9, 1, 0)), T("psd", kop + 2 + 3 * 2));  // 1-bit rows round up
    EXPECT_EQ(meet(psd_lengte, psd(1, 2, 2, 10, 8, 1, {5, 6, 7, 8})), T("psd", kop + 2 + 8 + 26));
    EXPECT_EQ(meet(psd_lengte, psd(2, 1, 2, 10, 16, 1, {30, 40})), T("psb", kop + 4 + 2 + 8 + 70));
    EXPECT_EQ(meet(psd_lengte, psd(1, 3, 2, 10, 8, 2)), GEEN);
    EXPECT_EQ(meet(psd_lengte, psd(1, 57, 2, 10, 8, 0)), GEEN);
    EXPECT_EQ(meet(psd_lengte, psd(1, 3, 2, 10, 7, 0)), GEEN);
    EXPECT_EQ(meet(psd_lengte, psd(2, 56, 0xFFFFFFFF, 0xFFFFFFFF, 32, 0)), GEEN);  // rows x row bytes overflows
    EXPECT_EQ(meet(psd_lengte, psd(1, 56, 0xFFFFFFFF, 10, 8, 1)), GEEN);           // count table beyond 64 MiB
}

TEST(PsdLengte, SectielengteDieOverloopt) {
    // A PSB layer section of 2^64 - 1 bytes wraps the position: no file.
    Schrijver s(26, false);
    s.tekst(0, "8BPS");
    s.u16(4, 2);
    s.u16(12, 1);
    s.u32(14, 1);
    s.u32(18, 1);
    s.u16(22, 8);
    auto d = s.d;
    voeg(d, bytes({0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    d.resize(300, 0);
    EXPECT_EQ(meet(psd_lengte, d), GEEN);
}

TEST(EpsLengte, Secties) {
    auto eps = [](uint32_t ps_op, uint32_t ps_len, uint32_t wmf_op, uint32_t wmf_len, uint32_t tif_op, uint32_t tif_len) {
        Schrijver s(40);
        s.d[0] = 0xC5, s.d[1] = 0xD0, s.d[2] = 0xD3, s.d[3] = 0xC6;
        s.u32(4, ps_op), s.u32(8, ps_len), s.u32(12, wmf_op), s.u32(16, wmf_len), s.u32(20, tif_op), s.u32(24, tif_len);
        return s.d;
    };
    EXPECT_EQ(meet(eps_lengte, eps(30, 100, 0, 0, 0, 0)), T("eps", 130));
    EXPECT_EQ(meet(eps_lengte, eps(30, 100, 0, 0, 130, 500)), T("eps", 630));
    EXPECT_EQ(meet(eps_lengte, eps(30, 0, 999, 0, 5000, 0)), GEEN);  // zero lengths count for nothing
    EXPECT_EQ(meet(eps_lengte, eps(30, 100, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF)), GEEN);  // beyond 1 GiB
}

namespace {

// A TIFF put together from IFDs at given places.
struct Tiff {
    Schrijver s;
    explicit Tiff(bool klein, size_t n = 4096) : s(n, klein) {
        s.tekst(0, klein ? "II" : "MM");
        s.u16(2, 42);
        s.u32(4, 8);
    }
    struct Ingang {
        uint16_t tag, soort;
        uint32_t aantal, waarde;
    };
    void ifd(size_t op, std::vector<Ingang> ingangen, uint32_t volgende = 0) {
        s.u16(op, static_cast<uint32_t>(ingangen.size()));
        for (size_t i = 0; i < ingangen.size(); ++i) {
            size_t e = op + 2 + 12 * i;
            s.u16(e, ingangen[i].tag), s.u16(e + 2, ingangen[i].soort), s.u32(e + 4, ingangen[i].aantal);
            if (ingangen[i].soort == 3 && ingangen[i].aantal <= 2) s.u16(e + 8, ingangen[i].waarde);
            else s.u32(e + 8, ingangen[i].waarde);
        }
        s.u32(op + 2 + 12 * ingangen.size(), volgende);
    }
    std::optional<Treffer> meet_het() { return meet(tiff_lengte, s.d); }
};

}  // namespace

TEST(TiffLengte, EindeUitStrokenEnIfds) {
    for (bool klein : {true, false}) {
        Tiff t(klein);
        std::vector<Tiff::Ingang> tien = {{256, 3, 1, 10}, {257, 3, 1, 10}, {258, 3, 1, 8}, {259, 3, 1, 1},
                                         {262, 3, 1, 1},  {273, 4, 1, 200}, {277, 3, 1, 1}, {278, 3, 1, 10},
                                         {279, 4, 1, 1000}, {284, 3, 1, 1}};
        t.ifd(8, tien);
        EXPECT_EQ(t.meet_het(), T("tif", 1200)) << klein;
    }
}

TEST(TiffLengte, SoortwoordUitKopMerkEnDng) {
    struct Geval {
        const char* merk;  // nullptr: no Make entry
        bool cr_kop, dng;
        const char* woord;
    };
    for (const Geval& g : {Geval{"Canon", true, false, "cr2"}, Geval{"Canon", false, false, "cr2"},
                           Geval{"NIKON CORPORATION", false, false, "nef"}, Geval{"Nikon", false, false, "nef"},
                           Geval{"SONY", false, false, "arw"}, Geval{"PENTAX Corporation", false, false, "pef"},
                           Geval{"PENTAGON", false, false, "tif"}, Geval{"Leica", false, true, "dng"},
                           Geval{"Leica", true, true, "cr2"}, Geval{"Abc", false, false, "tif"},
                           Geval{nullptr, false, false, "tif"}}) {
        Tiff t(true);
        if (g.cr_kop) t.s.tekst(8, "CR"), t.s.u32(4, 16);
        std::vector<Tiff::Ingang> ingangen = {{273, 4, 1, 300}, {279, 4, 1, 100}};
        if (g.merk) {
            std::string m = g.merk;
            if (m.size() > 4) t.s.tekst(1000, m);
            ingangen.push_back({271, 2, static_cast<uint32_t>(m.size() > 4 ? m.size() + 1 : m.size()), m.size() > 4 ? 1000u : 0u});
        }
        if (g.dng) ingangen.push_back({50706, 1, 4, 0x00000401});
        t.ifd(g.cr_kop ? 16 : 8, ingangen);
        if (g.merk && std::string(g.merk).size() <= 4) {
            // a short Make lives in the entry's own value field
            size_t e = (g.cr_kop ? 16 : 8) + 2 + 12 * 2;
            t.s.tekst(e + 8, g.merk);
        }
        auto r = t.meet_het();
        ASSERT_TRUE(r) << (g.merk ? g.merk : "-");
        EXPECT_EQ(r->woord, g.woord) << (g.merk ? g.merk : "-");
    }
}

TEST(TiffLengte, KettingenLussenEnBeschadigdeIfds) {
    {  // an IFD whose next offset points at itself is visited once
        Tiff t(true);
        t.ifd(8, {{273, 4, 1, 100}, {279, 4, 1, 50}}, 8);
        EXPECT_EQ(t.meet_het(), T("tif", 150));
    }
    {  // a first IFD with 0 entries gives nothing
        Tiff t(true);
        t.ifd(8, {});
        EXPECT_EQ(t.meet_het(), GEEN);
    }
    {  // a second IFD with 0 entries is passed over
        Tiff t(true);
        t.ifd(8, {{273, 4, 1, 100}, {279, 4, 1, 50}}, 200);
        t.ifd(200, {});
        EXPECT_EQ(t.meet_het(), T("tif", 150));
    }
    {  // everything ends at byte 40: below 64
        Tiff t(true, 40);
        t.ifd(8, {{273, 4, 1, 30}, {279, 4, 1, 10}});
        EXPECT_EQ(t.meet_het(), GEEN);
    }
    {  // an embedded JPEG beyond the last strip sets the end
        Tiff t(true);
        t.ifd(8, {{273, 4, 1, 100}, {279, 4, 1, 50}, {513, 4, 1, 1000}, {514, 4, 1, 2000}});
        EXPECT_EQ(t.meet_het(), T("tif", 3000));
    }
    {  // strip lists out of line, SHORT and LONG; the shorter list decides how many pairs count
        Tiff t(false);
        t.s.u16(500, 600), t.s.u16(502, 700), t.s.u16(504, 3000);
        t.s.u32(520, 10), t.s.u32(524, 20);
        t.ifd(8, {{273, 3, 3, 500}, {279, 4, 2, 520}});
        EXPECT_EQ(t.meet_het(), T("tif", 720));
    }
    {  // Exif and sub-IFDs are followed; their data count too
        Tiff t(true);
        t.s.u32(600, 300), t.s.u32(604, 400);
        t.ifd(8, {{273, 4, 1, 100}, {279, 4, 1, 50}, {330, 4, 2, 600}, {34665, 4, 1, 700}});
        t.ifd(300, {{273, 4, 1, 1000}, {279, 4, 1, 24}});
        t.ifd(400, {{273, 4, 1, 1100}, {279, 4, 1, 24}});
        t.ifd(700, {{37500, 7, 900, 2000}});  // maker note of 900 bytes at 2000
        EXPECT_EQ(t.meet_het(), T("tif", 2900));
    }
    {  // an entry count that cannot be read ends the hit
        Tiff t(true, 100);
        t.ifd(8, {{273, 4, 1, 100}, {279, 4, 1, 50}}, 5000);
        EXPECT_EQ(t.meet_het(), GEEN);
    }
}

TEST(TiffLengte, HonderdduizendSubIfdsWordenNietAllemaalGestapeld) {
    // 100,000 SubIFD offsets, each a valid IFD: at most 65 IFDs are examined and the stack does not
    // take on what could never be visited. The result comes from the IFDs that were visited.
    Tiff t(true, 8 + 2 + 24 + 4 + 400000 + 65 * 40 + 64);
    const uint32_t lijst = 64;
    t.ifd(8, {{273, 4, 1, 40}, {330, 4, 100000, lijst}});
    const uint32_t ifds = lijst + 400000;
    for (uint32_t i = 0; i < 100000; ++i) t.s.u32(lijst + 4 * i, ifds + 40 * (i % 65));
    for (uint32_t k = 0; k < 65; ++k) t.ifd(ifds + 40 * k, {{273, 4, 1, 100}, {279, 4, 1, 10}});
    auto r = t.meet_het();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->lengte, ifds + 40 * 63 + 2 + 12 * 2 + 4);
}

TEST(TiffLengte, HerhaaldeEnOnmogelijkeSubIfdsTellenNietMee) {
    // A SubIFD list that names one IFD 70 times, with offsets outside the file's reach among them,
    // and then a second IFD whose strip ends at 2500: the repeats and the impossible offsets take
    // no place of the IFDs that may be examined, so the second IFD is visited too.
    for (uint32_t onmogelijk : {0u, 4u, 0x7FFFFFFFu}) {
        Tiff t(true, 2500);
        std::vector<uint32_t> lijst(70, 1000);
        lijst.insert(lijst.begin() + 10, 5, onmogelijk);
        lijst.push_back(1500);
        for (size_t i = 0; i < lijst.size(); ++i) t.s.u32(100 + 4 * i, lijst[i]);
        t.ifd(8, {{330, 4, static_cast<uint32_t>(lijst.size()), 100}});
        t.ifd(1000, {{305, 2, 10, 1274}});
        t.ifd(1500, {{273, 4, 1, 2000}, {279, 4, 1, 500}});
        EXPECT_EQ(t.meet_het(), T("tif", 2500)) << onmogelijk;
    }
}

TEST(TiffLengte, WerkVanEenTrefferBlijftBijWatHijBeslaat) {
    // An IFD of 999 strip-offset entries, each naming its own list of 100,000 values (zeros
    // here), and one byte count: only the last list of each kind counts, so only those are read,
    // not 400 MB of lists. The result is that of reading them all.
    regels::Bron_ b(512 * 1048576ULL);
    Tiff t(true, 8 + 2 + 12 * 1000 + 4);
    std::vector<Tiff::Ingang> ingangen;
    for (uint32_t i = 0; i < 999; ++i) ingangen.push_back({273, 4, 100000, 20000 + i * 400000});
    ingangen.push_back({279, 4, 1, 64});
    t.ifd(8, ingangen);
    b.bestand->plant(0, t.s.d);
    auto v = venster_op(b.bron, 0);
    EXPECT_EQ(tiff_lengte(v), T("tif", 20000 + 998 * 400000ULL + 400000));
    EXPECT_LT(b.bestand->gelezen, 4u * 1048576);
}

TEST(PngLengte, VeleTreffersInEenLangeKetenLopenHemEenKeer) {
    // 1000 PNG starts whose first chunk leads into one chain of 24 MiB of empty chunks: the chain is
    // walked once for all of them, and each hit gets what a walk of its own gives.
    class Teller final : public BronBestand {
    public:
        explicit Teller(std::vector<uint8_t> d) : d_(std::move(d)) {}
        tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
            if (pos >= d_.size()) return size_t{0};
            size_t n = std::min<uint64_t>(buf.size(), d_.size() - pos);
            std::copy_n(d_.begin() + static_cast<long>(pos), n, buf.begin());
            gelezen += n;
            return n;
        }
        uint64_t gelezen = 0;

    private:
        std::vector<uint8_t> d_;
    };
    const uint64_t keten = 1048576, lengte = 25 * 1048576;
    for (bool met_einde : {false, true}) {
        std::vector<uint8_t> d(lengte, 0);
        for (uint64_t h = 0; h < 1000 * 512; h += 512) {
            Schrijver s(32, false);
            s.d = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
            s.d.resize(16);
            s.u32(8, keten - h - 20);
            s.tekst(12, "abCd");
            std::copy(s.d.begin(), s.d.end(), d.begin() + static_cast<long>(h));
        }
        uint64_t p = keten;
        for (; p + 12 <= lengte - 12; p += 12) std::copy_n("\0\0\0\0ruSt", 8, d.begin() + static_cast<long>(p));
        if (met_einde) std::copy_n("\0\0\0\0IEND", 8, d.begin() + static_cast<long>(p));
        auto bestand = std::make_shared<Teller>(d);
        Bron bron = bron_uit(bestand, lengte, "keten");
        ZoekGeheugen geheugen;
        std::vector<std::optional<Treffer>> uitkomsten;
        for (uint64_t h = 0; h < 1000 * 512; h += 512) {
            auto v = venster_op(bron, h, &geheugen);
            uitkomsten.push_back(png_lengte(v));
        }
        EXPECT_LT(bestand->gelezen, 1024u * 1048576) << met_einde;  // a walk each would read 24 GiB
        for (uint64_t h : {0, 512 * 7, 512 * 999}) {
            auto v = venster_op(bron, h);
            EXPECT_EQ(uitkomsten[h / 512], png_lengte(v)) << h;
        }
        if (met_einde) EXPECT_EQ(uitkomsten[3], T("png", p + 12 - 3 * 512));
        else EXPECT_EQ(uitkomsten[3], GEEN);
    }
}

TEST(Ketens, JpegEnGifMetGeheugenGevenWatZonderGeheugenGeeft) {
    // Starts whose chains run into each other's: segments and sub-block chains that hold another
    // start and end where its walk goes on, fill bytes, restarts, scans with stuffed bytes, ends in
    // and after a scan, ends after too few segments, foreign bytes. Every hit in the walk's order
    // with the run's memory gets exactly the answer of a walk from scratch.
    std::mt19937 gen(11);
    std::vector<uint8_t> jpeg;
    std::vector<uint64_t> jpeg_treffers;
    auto kop = [&](std::vector<uint8_t>& d, std::initializer_list<int> l) { voeg(d, bytes(l)); };
    while (jpeg.size() < (1 << 20)) {
        const uint32_t keuze = gen() % 12;
        if (keuze < 3) {
            jpeg_treffers.push_back(jpeg.size());
            kop(jpeg, {0xFF, 0xD8});
        } else if (keuze < 6) {
            // a segment; sometimes its body is a start whose comment ends where the segment ends
            const uint32_t l = 8 + gen() % 300;
            kop(jpeg, {0xFF, keuze == 3 ? 0xFE : 0xE1, static_cast<int>(l >> 8), static_cast<int>(l & 0xFF)});
            const size_t body = jpeg.size();
            jpeg.resize(body + l - 2, static_cast<uint8_t>(gen()));
            if (gen() % 2) {
                jpeg_treffers.push_back(body);
                const uint32_t binnen = l - 2 - 4 - 2;
                const std::vector<uint8_t> b = bytes({0xFF, 0xD8, 0xFF, 0xFE, static_cast<int>((binnen + 2) >> 8),
                                                      static_cast<int>((binnen + 2) & 0xFF)});
                std::copy(b.begin(), b.end(), jpeg.begin() + static_cast<long>(body));
            }
        } else if (keuze == 6) {
            kop(jpeg, {0xFF});
        } else if (keuze == 7) {
            kop(jpeg, {0xFF, 0xD0 + static_cast<int>(gen() % 8)});
        } else if (keuze == 8) {
            kop(jpeg, {0xFF, 0xDA, 0x00, 0x04, 0x11, 0x22});
            for (uint32_t i = gen() % 6; i > 0; --i) kop(jpeg, {0x33, 0xFF, i % 2 ? 0x00 : 0xD5, 0x44});
            if (gen() % 3 == 0) kop(jpeg, {0xFF, 0xD9});
        } else if (keuze == 9) {
            if (gen() % 4 == 0) kop(jpeg, {0xFF, 0xD9});
        } else if (keuze == 10) {
            kop(jpeg, {0x12});
        } else {
            kop(jpeg, {0xFF, 0xD8, 0xFF, 0xD9});
        }
    }
    EXPECT_GT(regels::vergelijk(jpg_lengte, jpeg, jpeg_treffers), 10u);

    std::vector<uint8_t> gif;
    std::vector<uint64_t> gif_treffers;
    auto gif_kop = [&](std::vector<uint8_t>& d) {
        gif_treffers.push_back(d.size());
        voeg(d, bytes({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, gen() % 4 ? 0x00 : 0x80, 0, 0}));
        if (d[d.size() - 3] == 0x80) d.resize(d.size() + 6, 0);
    };
    auto subblokken = [&](std::vector<uint8_t>& d) {
        for (uint32_t n = gen() % 8; n > 0; --n) {
            if (gen() % 3 == 0) {  // a start inside a sub-block whose extension goes on where the chain does
                d.push_back(15);
                gif_kop(d);
                if (d.size() - gif_treffers.back() != 13) {  // with a colour table it does not fit: plain bytes
                    gif_treffers.pop_back();
                    continue;
                }
                voeg(d, bytes({0x21, 0xFE}));
            } else {
                const uint32_t s = 1 + gen() % 30;
                d.push_back(static_cast<uint8_t>(s));
                d.resize(d.size() + s, static_cast<uint8_t>(gen()));
            }
        }
        d.push_back(0);
    };
    while (gif.size() < (1 << 20)) {
        const uint32_t keuze = gen() % 10;
        if (keuze < 2) {
            gif_kop(gif);
        } else if (keuze < 5) {
            voeg(gif, bytes({0x21, 0xF9}));
            subblokken(gif);
        } else if (keuze < 7) {
            voeg(gif, bytes({0x2C, 0, 0, 0, 0, 1, 0, 1, 0, gen() % 2 ? 0x00 : 0x80}));
            if (gif.back() == 0x80) gif.resize(gif.size() + 6, 0);
            gif.push_back(8);
            subblokken(gif);
        } else if (keuze == 7) {
            if (gen() % 3 == 0) gif.push_back(0x3B);
        } else {
            gif.push_back(gen() % 2 ? 0x44 : 0x21);
        }
    }
    EXPECT_GT(regels::vergelijk(gif_lengte, gif, gif_treffers), 10u);
}

TEST(TiffLengte, KetenVanIfdsMetDezelfdeStrooklijstenLeestZeEenKeer) {
    // 65 IFDs in a chain, each naming the same pair of strip lists of 100,000 values: the pair is
    // read once for the hit, not once per IFD, and the end is the same.
    regels::Bron_ b(4 * 1048576ULL);
    Tiff t(true, 8 + 65 * 64);
    for (uint32_t i = 0; i < 65; ++i)
        t.ifd(8 + 64 * i, {{273, 4, 100000, 1048576}, {279, 4, 100000, 2 * 1048576}}, i < 64 ? 8 + 64 * (i + 1) : 0);
    b.bestand->plant(0, t.s.d);
    std::vector<uint8_t> tellingen(400000, 0);
    tellingen[4 * 99999] = 7;  // the last strip: offset 0 (zeros), 7 bytes
    b.bestand->plant(2 * 1048576, tellingen);
    auto v = venster_op(b.bron, 0);
    EXPECT_EQ(tiff_lengte(v), T("tif", 2 * 1048576 + 400000));  // the lists themselves reach furthest
    EXPECT_LT(b.bestand->gelezen, 4u * 1048576);
}

TEST(Ketens, TiffMetLijstgeheugenGeeftWatZonderGeheugenGeeft) {
    // Hits 512 bytes apart whose IFDs name strip and SubIFD lists that lie over each other at any
    // byte, of both widths and byte orders, from values in the entry itself to 30,000 of them, some
    // past the source's end. The lists hold repeats, values out of range, offsets of other hits'
    // IFDs and, in part of them, strips past 1 GiB. Every hit with the run's memory gets the answer
    // of reading its lists whole.
    std::mt19937 gen(3);
    const uint32_t lengte = 2 * 1048576, lijsten = 262144;
    std::vector<uint8_t> beeld(lengte, 0);
    // Offsets, from any hit, of other hits' first IFDs, and of places in the lists.
    std::vector<uint32_t> poel(150);
    for (auto& w : poel) w = gen() % 3 ? 8 + 512 * (gen() % 512) : 8 + gen() % 400000;
    for (uint32_t p = lijsten; p + 4 <= lengte; p += 4) {
        const uint32_t k = gen() % 100;
        uint32_t w = k < 45 ? 0 : k < 80 ? poel[gen() % poel.size()] : k < 90 ? gen() % 8 : k < 99 ? gen() % lengte : gen();
        if (p < 1048576 && w > lengte) w = 0;  // the first half holds no strip past 1 GiB
        const bool klein = p < 655360 || (p >= 1048576 && gen() % 2);
        for (int i = 0; i < 4; ++i) beeld[p + (klein ? i : 3 - i)] = static_cast<uint8_t>(w >> (8 * i));
    }
    const uint32_t aantallen[] = {1, 2, 3, 31, 32, 33, 64, 100, 1000, 5000, 30000};
    std::vector<uint64_t> treffers;
    for (uint32_t h = 0; h < lijsten; h += 512) {
        treffers.push_back(h);
        Tiff t(gen() % 3 != 0, 512);
        auto lijst = [&](uint16_t tag) {
            const uint16_t soorten[] = {3, 4, 13};
            const uint32_t aantal = aantallen[gen() % std::size(aantallen)];
            const uint32_t waarde = aantal <= 2 ? gen() % 400000 : lijsten - h + gen() % (lengte - lijsten + 20000);
            return Tiff::Ingang{tag, soorten[gen() % 3], aantal, waarde};
        };
        std::vector<Tiff::Ingang> ingangen;
        if (gen() % 4 != 0) {
            const bool tegels = gen() % 2;
            ingangen.push_back(lijst(tegels ? 324 : 273));
            ingangen.push_back(lijst(tegels ? 325 : 279));
        }
        for (uint32_t i = gen() % 4; i > 0; --i) ingangen.push_back(lijst(330));
        std::sort(ingangen.begin(), ingangen.end(), [](const auto& a, const auto& b) { return a.tag < b.tag; });
        t.ifd(8, ingangen, gen() % 2 ? 0 : poel[gen() % poel.size()]);
        std::copy(t.s.d.begin(), t.s.d.end(), beeld.begin() + h);
    }
    EXPECT_GT(regels::vergelijk(tiff_lengte, beeld, treffers), 40u);
}

TEST(Lijstgeheugen, GeeftWatDeHeleLijstGeeft) {
    // Lists at any byte of a source whose stretches hold 3 to 500 distinct values (about the 65
    // that count), values out of range and runs of one value, asked in any order, of both widths
    // and byte orders, from 3 values to 100,000, some reaching past the end: each answer is that
    // of the whole list read value by value.
    std::mt19937 gen(8);
    const uint32_t lengte = 1048576;
    std::vector<uint8_t> d(lengte);
    for (uint32_t p = 0; p < lengte;) {
        const uint32_t poel = std::array<uint32_t, 5>{3, 40, 64, 70, 500}[gen() % 5], stuk = 4 + gen() % 20000;
        std::vector<uint32_t> waarden(poel);
        for (auto& w : waarden) w = gen() % 8 == 0 ? gen() : gen() % 8 == 0 ? gen() % 8 : gen() % 70000;
        for (uint32_t e = std::min<uint32_t>(lengte, p + stuk); p < e; ++p) d[p] = static_cast<uint8_t>(waarden[gen() % poel] >> (8 * (p % 4)));
        for (uint32_t e = std::min<uint32_t>(lengte, p + gen() % 3000); p < e; ++p) d[p] = 0x11;
    }
    regels::Bron_ b(d);
    Lijstgeheugen g = lijstgeheugen(8, 1 << 30, 65);
    auto waarde = [&](uint64_t op, uint64_t breedte, bool klein) -> uint32_t {
        uint32_t w = 0;
        for (uint64_t i = 0; i < breedte; ++i) w |= uint32_t{d[op + i]} << (8 * (klein ? i : breedte - 1 - i));
        return w;
    };
    const uint32_t aantallen[] = {3, 31, 32, 33, 64, 65, 97, 1000, 4096, 30000, 100000};
    uint64_t basis = 0;
    Waardelijst a, c;
    for (int i = 0; i < 3000; ++i) {
        // New lists, or the last ones moved by a few bytes (the first only), or with other counts.
        const uint32_t keuze = gen() % 3;
        if (keuze == 0 || i == 0) basis = gen() % lengte;
        const bool klein = gen() % 2;
        auto lijst = [&] {
            return Waardelijst{gen() % (lengte - basis + 1000), aantallen[gen() % std::size(aantallen)], gen() % 2 ? 2u : 4u};
        };
        if (keuze == 0 || i == 0) a = lijst(), c = lijst();
        else if (keuze == 1) a.offset += gen() % 8;
        else a.aantal = aantallen[gen() % std::size(aantallen)], c.aantal = aantallen[gen() % std::size(aantallen)];
        const uint64_t breedte = a.breedte;
        auto past = [&](const Waardelijst& l) { return basis + l.offset + l.aantal * l.breedte <= lengte; };
        auto v = venster_op(b.bron, basis);
        std::optional<std::vector<uint32_t>> verwacht;
        if (past(a)) {
            verwacht.emplace();
            for (uint64_t j = 0; j < a.aantal && verwacht->size() < 65; ++j) {
                const uint32_t w = waarde(basis + a.offset + j * breedte, breedte, klein);
                if (w >= 8 && w <= 1 << 30 && std::find(verwacht->begin(), verwacht->end(), w) == verwacht->end())
                    verwacht->push_back(w);
            }
        }
        const auto eerste = eerste_verschillende(g, v, a, klein);
        ASSERT_EQ(eerste.has_value(), verwacht.has_value()) << i;
        if (eerste) {
            ASSERT_EQ(std::vector<uint32_t>(eerste->waarden.begin(), eerste->waarden.end()), *verwacht) << i;
        }

        std::optional<uint64_t> som;
        if (past(a) && past(c)) {
            som = 0;
            for (uint64_t j = 0; j < std::min(a.aantal, c.aantal); ++j)
                som = std::max(*som, uint64_t{waarde(basis + a.offset + j * a.breedte, a.breedte, klein)} +
                                         waarde(basis + c.offset + j * c.breedte, c.breedte, klein));
        }
        ASSERT_EQ(grootste_som(g, v, a, c, klein), som) << i;
    }
}

TEST(Lijstgeheugen, EenOnleesbaarStukAlsBijHetLezenVanDeLijst) {
    // A source of the values 8, 9, 10 ... whose unit at 1 MiB cannot be read. A list over it gives
    // nothing; one 256 KiB before it gives its values, as its own read would, though the larger
    // piece the memory reads first for the lists after it holds the unit.
    class Gat final : public BronBestand {
    public:
        tl::expected<size_t, OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
            if (pos < 1048576 + 4096 && pos + buf.size() > 1048576) return tl::unexpected(platform::fout_van_code(5));
            for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>((8 + (pos + i) / 4) >> (8 * ((pos + i) % 4)));
            return buf.size();
        }
    };
    Bron bron = bron_uit(std::make_shared<Gat>(), 2 * 1048576, "gat");
    Lijstgeheugen g = lijstgeheugen(8, 1 << 30, 65);
    auto v = venster_op(bron, 0);
    const uint64_t voor = 1048576 - 256 * 1024 + 100;
    EXPECT_FALSE(eerste_verschillende(g, v, {1048576 - 400, 200, 4}, KLEIN_EIND));
    EXPECT_EQ(grootste_som(g, v, {0, 100, 4}, {1048576 - 400, 200, 4}, KLEIN_EIND), std::nullopt);
    const auto waarden = eerste_verschillende(g, v, {voor, 200, 4}, KLEIN_EIND);
    ASSERT_TRUE(waarden);
    EXPECT_EQ(waarden->waarden.size(), 65u);
    EXPECT_EQ(waarden->waarden.front(), 8 + voor / 4);
    EXPECT_EQ(grootste_som(g, v, {voor, 200, 4}, {0, 100, 4}, KLEIN_EIND), 8 + voor / 4 + 99 + 8 + 99);
}
