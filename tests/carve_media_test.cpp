// Length rules of ISO media, Matroska, RIFF and MP3: real files from ffmpeg, and small built cases
// for each rule's edges.
#include "carve_regels.hpp"
#include "kern/carve/media.hpp"

using namespace regels;

TEST(MediaRegels, EchteBestandenKrijgenHunLengteEnSoort) {
    meet_echte_bestanden({
        {"film.mp4", "mp4"},  {"film.mov", "mov"},   {"film.3gp", "3gp"},     {"lied.m4a", "m4a"},
        {"film.mkv", "mkv"},  {"film.webm", "webm"}, {"film.avi", "avi"},     {"toon.wav", "wav"},
        {"lied.mp3", "mp3"},  {"lied-v1.mp3", "mp3"}, {"lied-22k.mp3", "mp3"}, {"lied-8k.mp3", "mp3"},
        {"foto.heic", "heic"}, {"beeld.webp", "webp"},
    });
}

namespace {

void be32(std::vector<uint8_t>& d, uint32_t v) {
    for (int i = 3; i >= 0; --i) d.push_back(v >> (8 * i) & 0xFF);
}
void doos(std::vector<uint8_t>& d, uint32_t grootte, std::string_view soort, size_t inhoud = 0) {
    be32(d, grootte);
    voeg_toe(d, soort);
    d.resize(d.size() + inhoud, 0);
}
std::vector<uint8_t> ftyp(std::string_view merk) {
    std::vector<uint8_t> d;
    doos(d, 32, "ftyp");
    voeg_toe(d, merk);
    d.resize(32, 0);
    return d;
}

}  // namespace

TEST(IsoRegel, DozenTotHetEinde) {
    auto d = ftyp("isom");
    doos(d, 8, "free"), doos(d, 1000, "mdat", 992), doos(d, 500, "moov", 492);
    EXPECT_EQ(meet(d), (Treffer{"mp4", 1540}));

    for (auto [merk, woord] : {std::pair{"qt  ", "mov"}, {"M4A ", "m4a"}, {"M4B ", "m4a"}, {"heic", "heic"},
                               {"mif1", "heic"}, {"msf1", "heic"}, {"avif", "avif"}, {"crx ", "cr3"},
                               {"3gp5", "3gp"}, {"3g2a", "3gp"}, {"mp42", "mp4"}}) {
        auto f = ftyp(merk);
        doos(f, 100, "mdat", 92);
        EXPECT_EQ(meet(f)->woord, woord) << merk;
    }
}

TEST(IsoRegel, RandgevallenVanDeDoosgrootte) {
    auto alleen_vrij = ftyp("isom");
    doos(alleen_vrij, 64, "free", 56);
    EXPECT_FALSE(meet(alleen_vrij));  // no media box

    auto nul = ftyp("isom");
    doos(nul, 100, "mdat", 92), doos(nul, 0, "moov", 8);
    EXPECT_FALSE(meet(nul));  // a box "to the end of the file" gives no end

    auto groot = ftyp("isom");
    doos(groot, 1, "mdat");
    be32(groot, 0), be32(groot, 2000);  // 64-bit size 2000
    groot.resize(32 + 2000, 0);
    EXPECT_EQ(meet(groot)->lengte, 2032u);

    // A 64-bit size that wraps the position back to the first box must end the walk with nothing,
    // not go round for ever.
    auto rond = ftyp("isom");
    doos(rond, 1, "mdat");
    be32(rond, 0xFFFFFFFF), be32(rond, 0xFFFFFFE0);  // 2^64 - 32: 32 + that wraps to 0
    rond.resize(64, 0);
    EXPECT_FALSE(meet(rond));

    auto vreemd = ftyp("isom");
    doos(vreemd, 100, "mdat", 92), doos(vreemd, 100, "abcd", 92);
    EXPECT_EQ(meet(vreemd)->lengte, 132u);  // a foreign box type ends the walk; what came before stands

    auto klein = ftyp("isom");
    doos(klein, 100, "mdat", 92), doos(klein, 4, "free", 8);
    EXPECT_EQ(meet(klein)->lengte, 132u);  // a size below 8 ends the walk

    auto staart = ftyp("isom");
    doos(staart, 100, "mdat", 92), doos(staart, 8, "free");
    EXPECT_EQ(meet(staart)->lengte, 132u);  // fewer than 16 bytes left: the last box is not counted

    // The signature takes a file-type box of 8 to 512 bytes only.
    std::vector<uint8_t> te_groot;
    doos(te_groot, 600, "ftyp", 592);
    doos(te_groot, 100, "mdat", 92);
    EXPECT_EQ(herkenner_van(te_groot), nullptr);
}

TEST(IsoRegel, VoorbijDeGrensGeeftNiets) {
    Bron_ b(70ULL << 30);
    auto d = ftyp("isom");
    doos(d, 1, "mdat");
    be32(d, 16), be32(d, 0);  // 64 GiB
    b.bestand->plant(0, d);
    auto v = b.venster();
    EXPECT_FALSE(iso_lengte(v));
}

TEST(MatroskaRegel, VintEnSegment) {
    struct Geval {
        std::vector<uint8_t> bytes;
        std::optional<uint64_t> waarde;
        uint8_t lengte;
    };
    for (const auto& g : std::vector<Geval>{{{0x81}, 1, 1},
                                            {{0x40, 0x02}, 2, 2},
                                            {{0xFF}, std::nullopt, 1},
                                            {{0x7F, 0xFF}, std::nullopt, 2},
                                            {{0x01, 0, 0, 0, 0, 0, 1, 0}, 256, 8},
                                            {{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::nullopt, 8}}) {
        Bron_ b(g.bytes);
        auto v = b.venster();
        auto n = lees_vint(v, 0);
        ASSERT_TRUE(n);
        EXPECT_EQ(n->waarde, g.waarde);
        EXPECT_EQ(n->lengte, g.lengte);
    }
    Bron_ nul(std::vector<uint8_t>{0x00, 0x81});
    auto v = nul.venster();
    EXPECT_FALSE(lees_vint(v, 0));  // no length marker in the first byte
    Bron_ kort(std::vector<uint8_t>{0x40});
    auto w = kort.venster();
    EXPECT_FALSE(lees_vint(w, 0));  // the second byte is missing

    auto mkv = [](std::string_view doctype, std::vector<uint8_t> segment_grootte) {
        std::vector<uint8_t> d = {0x1A, 0x45, 0xDF, 0xA3, static_cast<uint8_t>(0x80 | (doctype.size() + 3)), 0x42, 0x82,
                                  static_cast<uint8_t>(0x80 | doctype.size())};
        voeg_toe(d, doctype);
        for (uint8_t b : {0x18, 0x53, 0x80, 0x67}) d.push_back(b);
        d.insert(d.end(), segment_grootte.begin(), segment_grootte.end());
        d.resize(d.size() + 1000, 0xEC);
        return d;
    };
    auto webm = mkv("webm", {0x43, 0xE8});  // 1000
    EXPECT_EQ(meet(webm), (Treffer{"webm", webm.size()}));
    EXPECT_EQ(meet(mkv("matroska", {0x43, 0xE8}))->woord, "mkv");
    EXPECT_FALSE(meet(mkv("webm", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})));  // unknown size
    auto geen_segment = mkv("webm", {0x43, 0xE8});
    geen_segment[12] = 0x19;
    EXPECT_FALSE(meet(geen_segment));
}

TEST(RiffRegel, GrootteMetOpvulling) {
    auto riff = [](uint32_t grootte, std::string_view soort) {
        auto d = bytes_van("RIFF");
        for (int i = 0; i < 4; ++i) d.push_back(grootte >> (8 * i) & 0xFF);
        voeg_toe(d, soort);
        d.resize(64, 0);
        return d;
    };
    EXPECT_EQ(meet(riff(1001, "WAVE")), (Treffer{"wav", 1010}));
    EXPECT_EQ(meet(riff(1000, "AVI ")), (Treffer{"avi", 1008}));
    EXPECT_EQ(meet(riff(1000, "WEBP")), (Treffer{"webp", 1008}));
    EXPECT_FALSE(meet(riff(4, "WAVE")));
    EXPECT_EQ(herkenner_van(riff(1000, "RMID")), nullptr);
}

namespace {

// An ID3v2.4 tag of `tag` bytes (syncsafe), then `frames` MPEG-1 Layer III frames of 128 kbit/s at
// 44,100 Hz (417 bytes each), then the given tail.
std::vector<uint8_t> mp3(uint32_t tag, int frames, std::string_view staart = "", uint8_t vlaggen = 0) {
    std::vector<uint8_t> d = {'I', 'D', '3', 4, 0, vlaggen};
    for (int i = 3; i >= 0; --i) d.push_back(tag >> (7 * i) & 0x7F);
    d.resize(d.size() + tag + ((vlaggen & 0x10) ? 10 : 0), 0x55);
    for (int f = 0; f < frames; ++f) {
        const size_t begin = d.size();
        for (uint8_t b : {0xFF, 0xFB, 0x90, 0x64}) d.push_back(b);
        d.resize(begin + 417, 0x11);
    }
    voeg_toe(d, staart);
    return d;
}

// Eight frames with the given header bytes, each `lengte` bytes long (zeros after the header): the
// rule finds the whole run only when it computes exactly that frame length.
std::optional<Treffer> acht_frames(uint8_t b1, uint8_t b2, uint32_t lengte) {
    auto d = mp3(0, 0);
    for (int f = 0; f < 8; ++f) {
        const size_t begin = d.size();
        for (uint8_t b : {uint8_t{0xFF}, b1, b2, uint8_t{0x64}}) d.push_back(b);
        d.resize(begin + lengte, 0);
    }
    return meet(d);
}

}  // namespace

TEST(Mp3Regel, FrameTabellen) {
    struct Geval {
        uint8_t b1, b2;
        uint32_t lengte;
        const char* wat;
    };
    for (const auto& g : std::vector<Geval>{
             {0xFB, 0x90, 417, "MPEG-1 128 kbit/s 44.1 kHz"},
             {0xFB, 0x92, 418, "the same with padding"},
             {0xFB, 0x94, 384, "MPEG-1 128 kbit/s 48 kHz"},
             {0xFB, 0xE8, 1440, "MPEG-1 320 kbit/s 32 kHz"},
             {0xF3, 0x80, 208, "MPEG-2 64 kbit/s 22.05 kHz: floor(72000 x 64 / 22050)"},
             {0xE3, 0x38, 216, "MPEG-2.5 24 kbit/s 8 kHz"},
             {0xE3, 0x14, 48, "MPEG-2.5 8 kbit/s 12 kHz"},
         }) {
        auto t = acht_frames(g.b1, g.b2, g.lengte);
        EXPECT_EQ(t, (Treffer{"mp3", 10 + 8 * g.lengte})) << g.wat;
    }
    // Headers that are no Layer III frame end the walk at once.
    for (auto [b1, b2, wat] : {std::tuple{0xEB, 0x90, "version value 1 is reserved"}, {0xFD, 0x90, "Layer II"},
                               {0xFB, 0xF0, "bitrate index 15"}, {0xFB, 0x00, "free format (index 0)"},
                               {0xFB, 0x9C, "sample-rate index 3"}, {0x7B, 0x90, "no frame sync"}}) {
        EXPECT_FALSE(acht_frames(static_cast<uint8_t>(b1), static_cast<uint8_t>(b2), 417)) << wat;
    }
}

TEST(Mp3Regel, TagFramesEnEinde) {
    auto d = mp3(257, 8);  // tag size bytes 00 00 02 01
    EXPECT_EQ(d[8], 2);
    EXPECT_EQ(d[9], 1);
    auto t = meet(d);
    EXPECT_EQ(t, (Treffer{"mp3", 267 + 8 * 417}));  // the first frame at 267

    EXPECT_FALSE(meet(mp3(100, 7)));  // too few frames
    auto v1 = mp3(100, 8, "TAG" + std::string(125, 'x') + "nog meer");
    EXPECT_EQ(meet(v1)->lengte, 110 + 8 * 417 + 128u);

    auto voettekst = mp3(100, 8, "", 0x10);
    EXPECT_EQ(meet(voettekst)->lengte, voettekst.size());  // a footer adds 10 bytes to the tag

    // Zero padding after the tag is skipped, up to 64 KiB of it.
    auto opgevuld = mp3(0, 0);
    opgevuld.resize(10 + 5000, 0);
    auto frames = mp3(0, 8);
    opgevuld.insert(opgevuld.end(), frames.begin() + 10, frames.end());
    EXPECT_EQ(meet(opgevuld)->lengte, opgevuld.size());
    auto te_veel = mp3(0, 0);
    te_veel.resize(10 + 70000, 0);
    te_veel.insert(te_veel.end(), frames.begin() + 10, frames.end());
    EXPECT_FALSE(meet(te_veel));
}

TEST(Looppaden, IsoMetGeheugenGeeftWatZonderGeheugenGeeft) {
    // File-type boxes inside other boxes' runs, media and free boxes, sizes of 0, 64-bit sizes and
    // foreign types: walks that share their tails.
    std::mt19937 gen(9);
    std::vector<uint8_t> beeld;
    std::vector<uint64_t> treffers;
    while (beeld.size() < (1 << 20)) {
        const uint32_t keuze = gen() % 10;
        const uint32_t grootte = 8 + gen() % 600;
        const size_t op = beeld.size();
        if (keuze < 3) {
            treffers.push_back(op);
            auto f = ftyp(keuze == 0 ? "qt  " : "isom");
            beeld.insert(beeld.end(), f.begin(), f.end());
        } else if (keuze < 6) {
            doos(beeld, grootte, keuze == 3 ? "mdat" : "free", grootte - 8);
        } else if (keuze == 6) {
            doos(beeld, 1, "moov"), be32(beeld, 0), be32(beeld, grootte + 16);
            beeld.resize(op + grootte + 16, 0);
        } else if (keuze == 7) {
            doos(beeld, gen() % 50 == 0 ? 0 : grootte, "skip", grootte - 8);
        } else {
            doos(beeld, grootte, "abcd", grootte - 8);
        }
    }
    EXPECT_GT(vergelijk(iso_lengte, beeld, treffers), 10u);
}

TEST(Looppaden, Mp3MetGeheugenGeeftWatZonderGeheugenGeeft) {
    // Tags of many sizes that lead into the same runs of frames, padding, ID3v1 tags, and frames of
    // both table versions.
    std::mt19937 gen(4);
    std::vector<uint8_t> beeld;
    std::vector<uint64_t> treffers;
    while (beeld.size() < (1 << 20)) {
        // a few tags pointing forward into the frames that follow them
        const size_t run_begin = beeld.size() + 400;
        for (int t = 0; t < 3; ++t) {
            const size_t op = beeld.size();
            treffers.push_back(op);
            const uint32_t tag = static_cast<uint32_t>(run_begin - op - 10);
            std::vector<uint8_t> kop = {'I', 'D', '3', 3, 0, 0};
            for (int i = 3; i >= 0; --i) kop.push_back(tag >> (7 * i) & 0x7F);
            voeg_toe(beeld, std::string(kop.begin(), kop.end()));
            beeld.resize(op + 100, 0);
        }
        beeld.resize(run_begin, 0);
        const int frames = 4 + static_cast<int>(gen() % 20);
        const bool mpeg2 = gen() % 2;
        for (int f = 0; f < frames; ++f) {
            const size_t begin = beeld.size();
            for (uint8_t b : {uint8_t{0xFF}, uint8_t(mpeg2 ? 0xF3 : 0xFB), uint8_t(mpeg2 ? 0x80 : 0x90), uint8_t{0x64}})
                beeld.push_back(b);
            beeld.resize(begin + (mpeg2 ? 208 : 417), 0x11);
        }
        if (gen() % 3 == 0) voeg_toe(beeld, "TAG");
        beeld.resize(beeld.size() + gen() % 500, 0x22);
    }
    EXPECT_GT(vergelijk(mp3_lengte, beeld, treffers), 10u);
}

TEST(Looppaden, EenLangeReeksWordtEenKeerGelopen) {
    // 2000 file-type boxes one block apart with no media box among them: every hit walks the boxes
    // of all those after it to the end and gives nothing; together they read the source a few times.
    const uint64_t lengte = 2000 * 4096 + 4096;
    Bron_ iso(lengte);
    for (uint64_t i = 0; i < 2000; ++i) {
        std::vector<uint8_t> d;
        doos(d, 4096, "ftyp");
        voeg_toe(d, "isom");
        iso.bestand->plant(i * 4096, d);
    }
    for (uint64_t i = 0; i < 2000; ++i) {
        auto v = iso.venster(i * 4096);
        EXPECT_FALSE(iso_lengte(v));
    }
    EXPECT_LT(iso.bestand->gelezen, 4 * lengte + 2000 * (300ULL << 10));  // a window per hit

    // 2000 tags that all lead into one run of frames too long for the MP3 limit (shown with a run
    // that ends in a free-format frame instead: each hit counts the same frames).
    Bron_ mp3_bron(64ULL << 20);
    const uint64_t run = 32ULL << 20;
    for (uint64_t i = 0; i < 2000; ++i) {
        const uint64_t op = i * 4096;
        const uint64_t tag = run - op - 10;
        std::vector<uint8_t> kop = {'I', 'D', '3', 3, 0, 0};
        for (int k = 3; k >= 0; --k) kop.push_back(tag >> (7 * k) & 0x7F);
        mp3_bron.bestand->plant(op, kop);
    }
    std::vector<uint8_t> frames;
    for (int f = 0; f < 60000; ++f) {
        const size_t begin = frames.size();
        for (uint8_t b : {0xFF, 0xFB, 0x90, 0x64}) frames.push_back(b);
        frames.resize(begin + 417, 0x11);
    }
    mp3_bron.bestand->plant(run, frames);
    for (uint64_t i = 0; i < 2000; ++i) {
        auto v = mp3_bron.venster(i * 4096);
        auto t = mp3_lengte(v);
        ASSERT_TRUE(t);
        EXPECT_EQ(i * 4096 + t->lengte, run + frames.size());
    }
    // Each hit reads three windows of its own: its tag, its first frame, the place of an ID3v1 tag.
    EXPECT_LT(mp3_bron.bestand->gelezen, 4 * (64ULL << 20) + 2000 * (1ULL << 20));
}
