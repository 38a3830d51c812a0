// Previews from pictures made by ImageMagick and heif-enc, the Photoshop reader on real and damaged
// files, the embedded-JPEG search of RAW files, and the "toon" form of nvcli.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <vips/vips8>

#include "hulp/hulp.hpp"
#include "kern/beeld.hpp"

namespace {

namespace fs = std::filesystem;
using kern::Bytes;

std::vector<uint8_t> beeld(const std::string& naam) { return hulp::lees_bestand(hulp::fixture("beelden/" + naam)); }

struct Pixels {
    int breedte = 0;
    int hoogte = 0;
    int banden = 0;
    vips::VImage img;
    std::vector<double> op(int x, int y) { return img.getpoint(x, y); }
};

// Decodes a PNG the preview made, with the same library a browser would not need: only size and pixels count.
Pixels lees_png(const std::vector<uint8_t>& png) {
    static const bool klaar = VIPS_INIT("beeld_test") == 0;
    EXPECT_TRUE(klaar);
    EXPECT_GE(png.size(), 8u);
    EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
    Pixels p;
    p.img = vips::VImage::new_from_buffer(png.data(), png.size(), "").copy_memory();
    p.breedte = p.img.width();
    p.hoogte = p.img.height();
    p.banden = p.img.bands();
    return p;
}

TEST(VoorbeeldMaat, TruncatesToSixteenHundredOnTheLongerSide) {
    struct Geval {
        uint32_t b, h, uit_b, uit_h;
    };
    for (auto g : {Geval{6000, 4000, 1600, 1066}, Geval{4000, 6000, 1066, 1600}, Geval{1600, 1200, 1600, 1200},
                   Geval{1601, 1, 1600, 1}, Geval{100000, 3, 1600, 1}, Geval{4294967295u, 4294967295u, 1600, 1600}}) {
        auto [b, h] = kern::voorbeeld_maat(g.b, g.h);
        EXPECT_EQ(b, g.uit_b) << g.b << "x" << g.h;
        EXPECT_EQ(h, g.uit_h) << g.b << "x" << g.h;
    }
}

TEST(Voorbeeld, RealPicturesBecomePngsOfTheExactSize) {
    struct Geval {
        std::string bestand, ext;
        int breedte, hoogte;
    };
    for (const auto& g : {Geval{"groot.jpg", "jpg", 1600, 1066}, Geval{"vier-derde.png", "png", 1600, 1200},
                          Geval{"beeld.tiff", "tiff", 640, 480}, Geval{"foto.heic", "heic", 1600, 1200}}) {
        SCOPED_TRACE(g.bestand);
        auto uit = kern::voorbeeld_beeld(g.ext, beeld(g.bestand));
        ASSERT_TRUE(uit) << uit.error();
        EXPECT_EQ(uit->mime, "image/png");
        auto p = lees_png(uit->beeld);
        EXPECT_EQ(p.breedte, g.breedte);
        EXPECT_EQ(p.hoogte, g.hoogte);
        EXPECT_EQ(p.banden, 4);
    }
    // The HEIC gradient runs from red at the top to blue at the bottom.
    auto heic = lees_png(kern::voorbeeld_beeld("heic", beeld("foto.heic"))->beeld);
    auto boven = heic.op(800, 0), onder = heic.op(800, 1199);
    EXPECT_GT(boven[0], 200);
    EXPECT_LT(boven[2], 60);
    EXPECT_GT(onder[2], 200);
    EXPECT_LT(onder[0], 60);
    EXPECT_EQ(boven[3], 255);
}

TEST(Voorbeeld, WindowsBitmapsOfEveryDepth) {
    for (const std::string naam : {"rgb24.bmp", "rle8.bmp", "pal4.bmp", "pal1.bmp", "rgb565.bmp", "argb.bmp"}) {
        SCOPED_TRACE(naam);
        auto uit = kern::voorbeeld_beeld("bmp", beeld(naam));
        ASSERT_TRUE(uit) << uit.error();
        auto p = lees_png(uit->beeld);
        // 3300 x 200 truncates to 1600 x 96.
        ASSERT_EQ(p.breedte, 1600);
        ASSERT_EQ(p.hoogte, 96);
        // Red over blue at the top, blue over red at the bottom (two colours dither, so no exact values).
        auto boven = p.op(800, 0), onder = p.op(800, 95);
        EXPECT_GT(boven[0], boven[2] + 100);
        EXPECT_GT(onder[2], onder[0] + 100);
    }
    // Rows that pass the end, an RLE picture claiming 4 billion pixels, an unknown depth.
    auto kort = beeld("rgb24.bmp");
    kort.resize(kort.size() - 1);
    EXPECT_FALSE(kern::bmp_lezen(kort));
    auto rle = beeld("rle8.bmp");
    rle[18] = rle[19] = rle[20] = 0xFF;
    rle[21] = 0x7F;
    EXPECT_FALSE(kern::bmp_lezen(rle));
    auto diep = beeld("rgb24.bmp");
    diep[28] = 12;
    EXPECT_FALSE(kern::bmp_lezen(diep));
}

TEST(Voorbeeld, PhotoshopCompositesInEveryModeDepthAndCompression) {
    struct Geval {
        std::string bestand;
        bool grijs;
    };
    for (const auto& g : {Geval{"rgb8-rle.psd", false}, Geval{"rgb8-raw.psd", false}, Geval{"rgb16-rle.psd", false},
                          Geval{"rgb16-raw.psd", false}, Geval{"cmyk-rle.psd", false}, Geval{"grijs-rle.psd", true},
                          Geval{"grijs16-raw.psd", true}}) {
        SCOPED_TRACE(g.bestand);
        auto uit = kern::voorbeeld_beeld("psd", beeld(g.bestand));
        ASSERT_TRUE(uit) << uit.error();
        EXPECT_EQ(uit->mime, "image/png");
        auto p = lees_png(uit->beeld);
        ASSERT_EQ(p.breedte, 300);
        ASSERT_EQ(p.hoogte, 200);
        auto boven = p.op(150, 0), onder = p.op(150, 199);
        if (g.grijs) {
            EXPECT_GT(boven[0], 245);
            EXPECT_LT(onder[0], 10);
            EXPECT_EQ(boven[0], boven[1]);
            EXPECT_EQ(boven[1], boven[2]);
        } else {
            EXPECT_GT(boven[0], 245);
            EXPECT_LT(boven[2], 10);
            EXPECT_LT(onder[0], 10);
            EXPECT_GT(onder[2], 245);
        }
    }
}

TEST(Voorbeeld, PhotoshopStepsByWholeNumbers) {
    auto smal = kern::psd_samengesteld(beeld("smal.psd"));
    ASSERT_TRUE(smal);
    EXPECT_EQ(smal->breedte, 1501u);
    EXPECT_EQ(smal->hoogte, 3u);
    EXPECT_EQ(smal->pixels[0], 0x33);
    EXPECT_EQ(smal->pixels[1], 0x66);
    EXPECT_EQ(smal->pixels[2], 0x99);
    auto groot = kern::psd_samengesteld(beeld("groot.psd"));
    ASSERT_TRUE(groot);
    EXPECT_EQ(groot->breedte, 1500u);
    EXPECT_EQ(groot->hoogte, 1000u);
}

// Big-endian field writers for hand-made Photoshop headers.
void zet16(std::vector<uint8_t>& d, size_t o, uint16_t v) {
    d[o] = static_cast<uint8_t>(v >> 8);
    d[o + 1] = static_cast<uint8_t>(v);
}
void zet32(std::vector<uint8_t>& d, size_t o, uint32_t v) {
    zet16(d, o, static_cast<uint16_t>(v >> 16));
    zet16(d, o + 2, static_cast<uint16_t>(v));
}

// The offset of the image data section (its compression field) of a PSD.
size_t beelddata_van(const std::vector<uint8_t>& d) {
    size_t o = 26;
    o += 4 + kern::lees_u32_be(d, o);
    o += 4 + kern::lees_u32_be(d, o);
    o += 4 + kern::lees_u32_be(d, o);
    return o;
}

TEST(Voorbeeld, DamagedPhotoshopFilesGiveTheMessage) {
    const std::string melding =
        "Dit Photoshop-bestand werd opgeslagen zonder samengesteld beeld (\"Compatibiliteit maximaliseren\" stond uit).";
    auto goed = beeld("rgb8-rle.psd");
    auto rauw = beeld("rgb8-raw.psd");
    const size_t data = beelddata_van(goed);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> gevallen;
    gevallen.push_back({"geen samengesteld beeld", std::vector<uint8_t>(goed.begin(), goed.begin() + data)});
    gevallen.push_back({"rijen te kort", std::vector<uint8_t>(goed.begin(), goed.end() - 100)});
    gevallen.push_back({"rauw te kort", std::vector<uint8_t>(rauw.begin(), rauw.end() - 1)});
    auto diep32 = goed;
    zet16(diep32, 22, 32);
    gevallen.push_back({"32 bits", diep32});
    auto lab = goed;
    zet16(lab, 24, 9);
    gevallen.push_back({"Lab", lab});
    auto twee_kanalen = rauw;
    zet16(twee_kanalen, 12, 2);
    gevallen.push_back({"RGB met 2 kanalen", twee_kanalen});
    auto zip = goed;
    zet16(zip, data, 2);
    gevallen.push_back({"ZIP", zip});
    // 20000 x 20000 = 400 million pixels passes the header check; the rows are not there.
    auto reus = goed;
    zet32(reus, 14, 20000);
    zet32(reus, 18, 20000);
    gevallen.push_back({"400 miljoen pixels", reus});
    auto te_groot = goed;
    zet32(te_groot, 14, 20001);
    zet32(te_groot, 18, 20000);
    gevallen.push_back({"boven 400 miljoen", te_groot});
    // One row of 400 million pixels in a small file must not get a 400 MB row buffer.
    auto lang = rauw;
    zet32(lang, 14, 1);
    zet32(lang, 18, 400'000'000);
    gevallen.push_back({"rauw een lange rij", lang});
    gevallen.push_back({"leeg", {}});
    gevallen.push_back({"alleen de kop", std::vector<uint8_t>(goed.begin(), goed.begin() + 30)});
    auto kleur_te_lang = goed;
    zet32(kleur_te_lang, 26, 0xFFFFFFF0u);
    gevallen.push_back({"kleurdata voorbij het eind", kleur_te_lang});
    for (const auto& [naam, bytes] : gevallen) {
        auto uit = kern::voorbeeld_beeld("psd", bytes);
        ASSERT_FALSE(uit) << naam;
        EXPECT_EQ(uit.error(), melding) << naam;
    }
    // PSB as well: the same message, and no second try through the decoders.
    auto uit = kern::voorbeeld_beeld("psb", beeld("vier-derde.png"));
    ASSERT_FALSE(uit);
    EXPECT_EQ(uit.error(), melding);
}

TEST(Voorbeeld, PackBitsLongRowsStayWithinThePackedBytes) {
    // 1 row, 400 million pixels, 3 channels, PackBits: each row packed as "repeat 0x40 128 times".
    auto d = beeld("rgb8-rle.psd");
    d.resize(beelddata_van(d));
    zet32(d, 14, 1);
    zet32(d, 18, 400'000'000);
    size_t o = d.size();
    d.resize(o + 2 + 3 * 2 + 3 * 2);
    zet16(d, o, 1);
    for (int k = 0; k < 3; ++k) zet16(d, o + 2 + 2 * k, 2);
    for (int k = 0; k < 3; ++k) {
        d[o + 8 + 2 * k] = 0x81;  // -127: 128 copies
        d[o + 9 + 2 * k] = 0x40;
    }
    auto uit = kern::psd_samengesteld(d);
    ASSERT_TRUE(uit);
    EXPECT_EQ(uit->breedte, 1600u);
    EXPECT_EQ(uit->hoogte, 1u);
    // Step 250000: only column 0 lies within what the rows fill.
    EXPECT_EQ(uit->pixels[0], 0x40);
    EXPECT_EQ(uit->pixels[3], 0);
}

TEST(Voorbeeld, CmykWithFullKeepsTheFirstThreeChannels) {
    // A 2x1 CMYK raw image: channels 0..2 carry the visible colours, K = 255.
    auto d = beeld("rgb8-raw.psd");
    d.resize(beelddata_van(d));
    zet16(d, 12, 4);
    zet32(d, 14, 1);
    zet32(d, 18, 2);
    zet16(d, 24, 4);
    size_t o = d.size();
    d.resize(o + 2 + 8);
    zet16(d, o, 0);
    const uint8_t vlakken[8] = {10, 20, 30, 40, 50, 60, 255, 255};
    std::memcpy(d.data() + o + 2, vlakken, 8);
    auto uit = kern::psd_samengesteld(d);
    ASSERT_TRUE(uit);
    EXPECT_EQ(uit->pixels, (std::vector<uint8_t>{10, 30, 50, 20, 40, 60}));
}

TEST(PackBits, UnpacksPhotoshopRows) {
    struct Geval {
        std::string naam;
        std::vector<uint8_t> in;
        size_t rij;
        std::vector<uint8_t> uit;
    };
    const std::vector<Geval> gevallen{
        {"letterlijk", {2, 1, 2, 3}, 3, {1, 2, 3}},
        {"herhaling", {0xFE, 7}, 3, {7, 7, 7}},
        {"-128 overgeslagen", {0x80, 0, 9}, 2, {9, 0}},
        {"afgekapt aan de rij", {4, 1, 2, 3, 4, 5, 0xFD, 8}, 3, {1, 2, 3}},
        {"afgekapt aan de data", {5, 1, 2}, 4, {1, 2, 0, 0}},
        {"herhaling zonder byte", {0xFE}, 2, {0, 0}},
        {"gemengd", {0, 1, 0xFF, 2, 1, 3, 4}, 6, {1, 2, 2, 3, 4, 0}},
        {"lege data", {}, 2, {0, 0}},
    };
    for (const auto& g : gevallen) {
        std::vector<uint8_t> rij(g.rij, 0);
        kern::packbits_uitpakken(g.in, rij);
        EXPECT_EQ(rij, g.uit) << g.naam;
    }
    std::vector<uint8_t> leeg;
    kern::packbits_uitpakken(std::vector<uint8_t>{0, 1}, leeg);  // an empty row: nothing happens
}

TEST(Voorbeeld, CameraRawThroughLibRaw) {
    // 3300 x 2000 Bayer samples, demosaiced at half size, reduced to 1600 x 969.
    auto uit = kern::voorbeeld_beeld("dng", beeld("camera.dng"));
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(uit->mime, "image/png");
    auto p = lees_png(uit->beeld);
    EXPECT_EQ(p.breedte, 1600);
    EXPECT_EQ(p.hoogte, 969);
    auto boven = p.op(800, 5), onder = p.op(800, 960);
    EXPECT_GT(boven[0], boven[2] + 100);
    EXPECT_GT(onder[2], onder[0] + 100);
}

TEST(Voorbeeld, RawFilesFallBackToTheLargestEmbeddedJpeg) {
    auto groot = beeld("voorbeeld.jpg");
    auto uit = kern::voorbeeld_beeld("cr2", beeld("container.cr2"));
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(uit->mime, "image/jpeg");
    EXPECT_EQ(uit->beeld, groot);

    // Only the 160x120 thumbnail (a few kB, below 4096 bytes): no preview.
    ASSERT_LT(beeld("duim.jpg").size(), 4096u);
    auto duim = kern::voorbeeld_beeld("nef", beeld("alleen-duim.nef"));
    ASSERT_FALSE(duim);
    EXPECT_EQ(duim.error(),
              "Geen voorbeeld in dit RAW-bestand gevonden. Installeer eventueel \"Raw Image Extension\" uit de Microsoft "
              "Store.");
}

TEST(EmbeddedJpeg, WalksMarkersAndKeepsTheFirstOfEqualLength) {
    auto klein = beeld("duim.jpg");
    auto groot = beeld("voorbeeld.jpg");
    auto samen = [](std::initializer_list<const std::vector<uint8_t>*> delen) {
        std::vector<uint8_t> uit;
        for (auto* d : delen) uit.insert(uit.end(), d->begin(), d->end());
        return uit;
    };
    std::vector<uint8_t> vulsel(100, 0x11);
    // A JPEG cut short before a complete one: the cut one is given up, the complete one found.
    std::vector<uint8_t> afgekapt(groot.begin(), groot.begin() + static_cast<long>(groot.size() / 2));
    auto d = samen({&afgekapt, &vulsel, &klein, &vulsel});
    auto j = kern::grootste_jpeg(d);
    ASSERT_TRUE(j);
    EXPECT_EQ(std::vector<uint8_t>(j->begin(), j->end()), klein);

    // Two of the same length: the first.
    auto twee = samen({&vulsel, &klein, &vulsel, &klein, &vulsel});
    j = kern::grootste_jpeg(twee);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->data(), twee.data() + 100);

    // Fill bytes, restart markers and stuffed bytes inside the scan data are data, not ends.
    std::vector<uint8_t> hand{0xFF, 0xD8, 0xFF, 0xFF, 0xE0, 0x00, 0x04, 0xAA, 0xBB, 0xFF, 0x01,
                              0xFF, 0xDA, 0x00, 0x02, 0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56,
                              0xFF, 0xD9, 0, 0, 0, 0, 0, 0};
    j = kern::grootste_jpeg(hand);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->size(), 24u);

    // A segment length below 2 gives the candidate up.
    std::vector<uint8_t> kapot{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(kern::grootste_jpeg(kapot));
    EXPECT_FALSE(kern::grootste_jpeg(std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}));
}

TEST(EmbeddedJpeg, ManyStartsInsideAnEndlessScanStayLinear) {
    // 8 MiB of scan data without an end marker, full of FF D8 FF starts: every start's walk joins a
    // walk that already failed. Done when it ends at all in test time; its answer is "none".
    std::vector<uint8_t> d{0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02};
    for (size_t i = 0; i < (8u << 20) / 8; ++i) {
        const uint8_t blok[8] = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x10, 0x20};
        d.insert(d.end(), blok, blok + 8);
    }
    EXPECT_FALSE(kern::grootste_jpeg(d));
}

TEST(EmbeddedJpeg, ManyStartsWhoseSegmentsLeadIntoOneLongStretchStayLinear) {
    // Ten thousand starts, each with a segment (a table, or a scan header) whose length leads past
    // the others into one stretch of 8 MiB that ends in no picture: zeros, fill bytes (all FF), or
    // compressed data (FF 00 pairs). Each start must not walk the stretch again; done when it ends
    // at all in test time, and its answer is "none".
    struct Geval {
        uint8_t segment, vulling;
    };
    for (auto [segment, vulling] : {Geval{0xC4, 0x00}, Geval{0xC4, 0xFF}, Geval{0xDA, 0x00}}) {
        std::vector<uint8_t> d(8u << 20, 0);
        const size_t stretch = 65000;
        for (size_t k = 0; k < 10000; ++k) {
            const size_t o = 6 * k;
            const size_t lengte = stretch - (o + 4);
            const uint8_t kop[6] = {0xFF, 0xD8, 0xFF, segment, static_cast<uint8_t>(lengte >> 8),
                                    static_cast<uint8_t>(lengte)};
            std::memcpy(d.data() + o, kop, 6);
        }
        if (vulling == 0xFF) std::fill(d.begin() + stretch, d.end(), 0xFF);
        if (segment == 0xDA)
            for (size_t i = stretch; i + 16 < d.size(); i += 2) d[i] = 0xFF;
        EXPECT_FALSE(kern::grootste_jpeg(d)) << std::hex << int{segment} << " " << int{vulling};
    }
}

std::vector<uint8_t> eps_met(const std::vector<uint8_t>& tiff, uint32_t offset, uint32_t lengte) {
    std::vector<uint8_t> d(32, 0);
    const uint8_t kop[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    std::memcpy(d.data(), kop, 4);
    for (int i = 0; i < 4; ++i) {
        d[20 + i] = static_cast<uint8_t>(offset >> (8 * i));
        d[24 + i] = static_cast<uint8_t>(lengte >> (8 * i));
    }
    d.insert(d.end(), tiff.begin(), tiff.end());
    return d;
}

TEST(Voorbeeld, EveryMessageOfTheRoutingTable) {
    const std::vector<uint8_t> onzin(4000, 0x5A);
    const std::string eps_melding = "Dit EPS-bestand bevat geen voorbeeldbeeld.";
    struct Geval {
        std::string ext;
        std::vector<uint8_t> data;
        std::string melding;
    };
    auto tiff = beeld("beeld.tiff");
    auto tekst_eps = std::vector<uint8_t>{'%', '!', 'P', 'S', '-', 'A', 'd', 'o', 'b', 'e', '-', '3', '.', '0', ' ',
                                          'E', 'P', 'S', 'F', '-', '3', '.', '0', '\n', '%', '%', 'E', 'O', 'F', '\n', '\n'};
    const std::vector<Geval> gevallen{
        {"heic",
         onzin,
         "Om iPhone-foto's (HEIC) te tonen heeft Windows de extensies \"HEIF Image Extensions\" en \"HEVC Video "
         "Extensions\" nodig (Microsoft Store). Herstellen werkt ook zonder."},
        {"heif", onzin, ""},
        {"eps", tekst_eps, eps_melding},
        {"eps", eps_met(tiff, 32, static_cast<uint32_t>(tiff.size() + 1)), eps_melding},
        {"eps", eps_met(tiff, 32, 0), eps_melding},
        {"eps", eps_met(onzin, 32, 4000), eps_melding},
        {"dng", onzin,
         "Geen voorbeeld in dit RAW-bestand gevonden. Installeer eventueel \"Raw Image Extension\" uit de Microsoft Store."},
        {"tiff", onzin, "Windows kan dit beeld niet openen."},
        {"", onzin, "Windows kan dit beeld niet openen."},
        {"jpg", {}, "Windows kan dit beeld niet openen."},
        // A PSD under another extension goes to the decoders, which do not read it (ImageMagick is blocked).
        {"png", beeld("rgb8-rle.psd"), "Windows kan dit beeld niet openen."},
    };
    std::string vorige;
    for (const auto& g : gevallen) {
        std::string verwacht = g.melding.empty() ? vorige : g.melding;
        vorige = verwacht;
        auto uit = kern::voorbeeld_beeld(g.ext, g.data);
        ASSERT_FALSE(uit) << g.ext;
        EXPECT_EQ(uit.error(), verwacht) << g.ext;
    }
    // The binary EPS preview that is there comes out as a PNG of its size.
    auto eps = kern::voorbeeld_beeld("eps", eps_met(tiff, 32, static_cast<uint32_t>(tiff.size())));
    ASSERT_TRUE(eps) << eps.error();
    auto p = lees_png(eps->beeld);
    EXPECT_EQ(p.breedte, 640);
    EXPECT_EQ(p.hoogte, 480);
}

TEST(Voorbeeld, ProgressiveJpegClaimingGigabytesOfCoefficientsIsNotDecoded) {
    // The decoder would hold every coefficient of 20000 x 20000 pixels (over a gigabyte) for a file
    // of a few hundred kilobytes; the same file at its own size still becomes a preview.
    auto echt = hulp::lees_bestand(hulp::fixture("diep/progressief.jpg"));
    ASSERT_TRUE(kern::voorbeeld_beeld("jpg", echt));
    auto groot = echt;
    const uint8_t sof2[2] = {0xFF, 0xC2};
    auto sof = std::search(groot.begin(), groot.end(), sof2, sof2 + 2);
    ASSERT_NE(sof, groot.end());
    const uint8_t maat[4] = {0x4E, 0x20, 0x4E, 0x20};  // height and width 20000
    std::copy(maat, maat + 4, sof + 5);
    auto uit = kern::voorbeeld_beeld("jpg", groot);
    ASSERT_FALSE(uit);
    EXPECT_EQ(uit.error(), "Windows kan dit beeld niet openen.");
}

TEST(Voorbeeld, RgbToPngChecksItsBuffer) {
    std::vector<uint8_t> twee{255, 0, 0, 0, 0, 255};
    auto png = kern::rgb_naar_png(twee, 2, 1);
    ASSERT_TRUE(png);
    auto p = lees_png(*png);
    EXPECT_EQ(p.op(0, 0), (std::vector<double>{255, 0, 0, 255}));
    EXPECT_EQ(p.op(1, 0), (std::vector<double>{0, 0, 255, 255}));
    EXPECT_FALSE(kern::rgb_naar_png(twee, 3, 1));
    EXPECT_FALSE(kern::rgb_naar_png(twee, 0, 0));
}

fs::path nvcli() { return hulp::bouwmap() / "src/bin/nvcli/nvcli"; }

TEST(ToonVorm, WritesThePreviewOrSaysWhyNot) {
    hulp::TijdelijkeMap tmp;
    auto heic = hulp::voer_uit({nvcli(), "toon", hulp::fixture("beelden/foto.heic"), tmp / "out.png"});
    EXPECT_EQ(heic.status, 0);
    auto png = hulp::lees_bestand(tmp / "out.png");
    EXPECT_EQ(heic.uit, "image/png " + std::to_string(png.size()) + " bytes\n");
    auto p = lees_png(png);
    EXPECT_LE(std::max(p.breedte, p.hoogte), 1600);

    // A PSD without its composite image; the extension is read in any case.
    auto psd = beeld("rgb8-rle.psd");
    psd.resize(beelddata_van(psd));
    hulp::schrijf_bestand(tmp / "leeg.PSD", psd);
    auto leeg = hulp::voer_uit({nvcli(), "toon", tmp / "leeg.PSD", tmp / "niets.png", "extra"});
    EXPECT_EQ(leeg.status, 0);
    EXPECT_EQ(leeg.uit,
              "niet: Dit Photoshop-bestand werd opgeslagen zonder samengesteld beeld (\"Compatibiliteit maximaliseren\" "
              "stond uit).\n");
    EXPECT_FALSE(fs::exists(tmp / "niets.png"));

    // 4 GiB (sparse): refused without reading it.
    {
        std::ofstream(tmp / "reus.jpg").put('x');
    }
    fs::resize_file(tmp / "reus.jpg", kern::GROOTSTE_BEELD_INVOER);
    auto reus = hulp::voer_uit({nvcli(), "toon", tmp / "reus.jpg", tmp / "reus.png"});
    EXPECT_EQ(reus.status, 0);
    EXPECT_EQ(reus.uit, "niet: Dit bestand is te groot voor een voorbeeld (4 GiB of meer).\n");

    // One byte less is decoded, but a decoder that gives up on the header reads no more of it: with
    // 1 GiB of working memory the preview still answers. (AddressSanitizer's shadow memory cannot be
    // reserved under such a limit.)
    if (hulp::heeft_programma("prlimit") && !hulp::met_adres_controle()) {
        { std::ofstream(tmp / "bijna.psd").put('\0'); }
        fs::resize_file(tmp / "bijna.psd", kern::GROOTSTE_BEELD_INVOER - 1);
        auto bijna = hulp::voer_uit({"prlimit", "--data=1073741824", nvcli(), "toon", tmp / "bijna.psd", tmp / "bijna.png"});
        EXPECT_EQ(bijna.status, 0) << bijna.fout;
        EXPECT_EQ(bijna.uit.rfind("niet: ", 0), 0u) << bijna.uit;
    }

    // A missing input and an unwritable output are fatal.
    auto weg = hulp::voer_uit({nvcli(), "toon", tmp / "weg.jpg", tmp / "x.png"});
    EXPECT_EQ(weg.status, 101);
    EXPECT_NE(weg.fout.find("(os error 2)"), std::string::npos) << weg.fout;
    auto schrijf = hulp::voer_uit({nvcli(), "toon", hulp::fixture("beelden/duim.jpg"), tmp / "geen/map/x.png"});
    EXPECT_EQ(schrijf.status, 101);
    EXPECT_EQ(schrijf.uit, "");
}

}  // namespace

namespace {

// The shared objects the dynamic loader opened for one run of nvcli.
std::string geladen(const std::vector<std::string>& argv) {
    return hulp::voer_uit(argv, {"LD_DEBUG=files"}).fout;
}

TEST(Beeldmodule, OnlyAPreviewOpensThePictureLibraries) {
    hulp::TijdelijkeMap tmp;
    for (const auto& argv : std::vector<std::vector<std::string>>{
             {nvcli()}, {nvcli(), "verboden", "/tmp"}, {nvcli(), hulp::fixture("ntfs-gewist.img")}}) {
        auto bibliotheken = geladen(argv);
        EXPECT_EQ(bibliotheken.find("libvips"), std::string::npos) << argv.back();
        EXPECT_EQ(bibliotheken.find("libraw"), std::string::npos) << argv.back();
        EXPECT_EQ(bibliotheken.find("libnorvi_beeld"), std::string::npos) << argv.back();
    }
    auto toon = geladen({nvcli(), "toon", hulp::fixture("beelden/duim.jpg"), tmp / "duim.png"});
    EXPECT_NE(toon.find("libnorvi_beeld.so"), std::string::npos);
    EXPECT_NE(toon.find("libvips"), std::string::npos);
}

TEST(Beeldmodule, WithoutTheModuleAPreviewSaysSoAndTheRestWorks) {
    hulp::TijdelijkeMap tmp;
    fs::copy_file(nvcli(), tmp / "nvcli");
    auto toon = hulp::voer_uit({tmp / "nvcli", "toon", hulp::fixture("beelden/duim.jpg"), tmp / "duim.png"});
    EXPECT_EQ(toon.status, 0);
    EXPECT_EQ(toon.uit, "niet: Voorbeelden zijn niet beschikbaar: de beeldmodule libnorvi_beeld.so kan niet worden geladen (" +
                            (tmp / "libnorvi_beeld.so").string() + " ontbreekt). Scannen en herstellen werken wel.\n");
    EXPECT_FALSE(fs::exists(tmp / "duim.png"));
    auto scan = hulp::voer_uit({tmp / "nvcli", hulp::fixture("ntfs-gewist.img")});
    auto gewoon = hulp::voer_uit({nvcli(), hulp::fixture("ntfs-gewist.img")});
    EXPECT_EQ(scan.status, 0);
    EXPECT_EQ(scan.uit, gewoon.uit);

    // A module that is not a shared object names the loader's reason.
    hulp::schrijf_bestand(tmp / "libnorvi_beeld.so", {'g', 'e', 'e', 'n'});
    auto kapot = hulp::voer_uit({tmp / "nvcli", "toon", hulp::fixture("beelden/duim.jpg"), tmp / "duim.png"});
    EXPECT_EQ(kapot.uit.rfind("niet: Voorbeelden zijn niet beschikbaar: de beeldmodule libnorvi_beeld.so kan niet worden "
                              "geladen (",
                              0),
              0u)
        << kapot.uit;
}

}  // namespace
