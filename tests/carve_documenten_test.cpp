// Length rules of PDF, PostScript, the ZIP family, OLE compound files and 7z: real files made by
// the tools that write them, and small built cases for each rule's edges.
#include "carve_regels.hpp"
#include "kern/carve/documenten.hpp"

using namespace regels;

TEST(DocumentRegels, EchteBestandenKrijgenHunLengteEnSoort) {
    meet_echte_bestanden({
        {"brief.pdf", "pdf"},           {"lang.pdf", "pdf"},        {"bijgewerkt.pdf", "pdf"},
        {"tekening.ai", "ai"},          {"pagina.ps", "ps"},        {"lijn.eps", "eps"},
        {"archief.zip", "zip"},         {"commentaar.zip", "zip"},  {"genest.zip", "zip"},
        {"verslag.docx", "docx"},       {"tabel.xlsx", "xlsx"},     {"dia.pptx", "pptx"},
        {"tekst.odt", "odt"},           {"rekenblad.ods", "ods"},   {"presentatie.odp", "odp"},
        {"boek.epub", "epub"},          {"archief.7z", "7z"},       {"brief.doc", "doc"},
        {"tabel.xls", "xls"},           {"oud.xls", "xls"},         {"dia.ppt", "ppt"},
        {"bericht.msg", "msg"},         {"overig.ole", "ole"},      {"groot.doc", "doc"},
    });
}

namespace {

std::vector<uint8_t> pdf(std::string_view lichaam) {
    auto d = bytes_van("%PDF-1.4\n1 0 obj\n<< >>\nendobj\n");
    voeg_toe(d, lichaam);
    return d;
}

}  // namespace

TEST(PdfRegel, EindeNaDeLaatsteEofRegel) {
    const std::string ruis_kb(2000, 'q');  // unrelated data after the file: no " obj", no "xref"
    struct Geval {
        const char* wat;
        std::string lichaam;
        std::optional<uint64_t> einde_na;  // bytes of the body that belong to the file; none: no file
    };
    const std::string rev2 = "trailer\n%%EOF\n5 0 obj\n<< >>\nendobj\nxref\n0 1\ntrailer\n%%EOF\r\n";
    const std::vector<Geval> gevallen = {
        {"CR LF", "%%EOF\r\n" + ruis_kb, 7},
        {"LF LF LF: two line ends at most", "%%EOF\n\n\n" + ruis_kb, 7},
        {"incremental update", rev2 + ruis_kb, rev2.size()},
        {"xref after the only %%EOF", "%%EOF\nxref\n0 1\n" + ruis_kb, std::nullopt},
        {"within 1024 bytes of the end: taken whatever follows", "%%EOF\nxref\n", 6},
        {"CR-only lines", "%%EOF\r" + ruis_kb, 6},
        {"no %%EOF", ruis_kb, std::nullopt},
        // A marker inside a line gives way to a line-start one within the 1024 bytes after it, or
        // beyond them when the document goes on in between; otherwise it ends the file itself.
        {"marker inside a line, a line-start one near", "(%%EOF) flushfile\n" + std::string(500, 'p') + "\n%%EOF\n" + ruis_kb,
         18 + 500 + 7},
        {"marker inside a line, the document goes on",
         "(%%EOF) show\n6 0 obj\n" + std::string(1500, 'p') + "\n%%EOF\n" + ruis_kb, 21 + 1500 + 7},
        {"marker inside a line, nothing of the document after it",
         "startxref 9 %%EOF" + ruis_kb + std::string(1 << 20, 'q') + "\n%%EOF\n" + ruis_kb, 17},
        {"marker inside a line at the end of a line", "startxref 9 %%EOF\n" + ruis_kb + "\n%%EOF\n" + ruis_kb, 18},
        // The next file written right after this one is no update of it, even when its own objects
        // follow within the 1024 bytes; an update that mentions a header in an object still is one.
        {"next PDF right after", "%%EOF\n" + std::string(300, '\0') + "%PDF-1.6\n2 0 obj\n" + ruis_kb, 6},
        {"next PostScript right after", "%%EOF\n%!PS-Adobe-3.0\n1 0 obj\n" + ruis_kb, 6},
        {"update naming a header", "%%EOF\n5 0 obj\n(%PDF-)\nendobj\n%%EOF\n" + ruis_kb, 6 + 23 + 6},
    };
    for (const auto& g : gevallen) {
        SCOPED_TRACE(g.wat);
        auto d = pdf(g.lichaam);
        const uint64_t kop = d.size() - g.lichaam.size();
        auto t = meet(d);
        if (!g.einde_na) {
            EXPECT_FALSE(t);
            continue;
        }
        ASSERT_TRUE(t);
        EXPECT_EQ(t->lengte, kop + *g.einde_na);
        EXPECT_EQ(t->woord, "pdf");
    }
}

TEST(PdfRegel, IllustratorAlleenInDeEerste64KiB) {
    auto binnen = pdf("/Creator (Adobe Illustrator 27.0)\n%%EOF\n");
    EXPECT_EQ(meet(binnen)->woord, "ai");
    auto buiten = pdf(std::string(70000 - 29, ' ') + "Adobe Illustrator\n%%EOF\n");
    EXPECT_EQ(meet(buiten)->woord, "pdf");
}

TEST(PdfRegel, BijwerkingVoorbijDeGrensGeeftNiets) {
    // A "%%EOF" followed by more document beyond the maximum: the update chain is too long. (The
    // PDF rule's maximum is 2 GiB; the search takes it as a parameter, so a small one shows it.)
    const uint64_t maximum = 1 << 20, ver = maximum + 100;
    Bron_ b(4 * maximum);
    b.bestand->plant(0, bytes_van("%PDF-1.4\n"));
    b.bestand->plant(ver, bytes_van("\n%%EOF\n1 0 obj\n"));
    auto v = b.venster();
    EXPECT_FALSE(zoek_eof_einde(v, maximum));
    // The same marker with nothing after it ends the file there, however far away.
    Bron_ c(4 * maximum);
    c.bestand->plant(0, bytes_van("%PDF-1.4\n"));
    c.bestand->plant(ver, bytes_van("\n%%EOF\n"));
    auto w = c.venster();
    EXPECT_EQ(zoek_eof_einde(w, maximum), ver + 7);
}

TEST(PsRegel, EpsAlleenAlsDeEersteRegelHetZegt) {
    // (the rule reads 64 bytes of the head, so each file is longer than that)
    auto eps = bytes_van("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n%%Creator: proef\n%%EOF\n");
    auto ps = bytes_van("%!PS-Adobe-3.0\n%%Title: EPSF-3.0\n%%Creator: proef met een langere regel\n%%EOF\n");
    EXPECT_EQ(meet(eps), (Treffer{"eps", eps.size()}));
    EXPECT_EQ(meet(ps), (Treffer{"ps", ps.size()}));
}

TEST(PsRegel, AlleenEenEofAanHetBeginVanEenRegelEindigt) {
    // Ghostscript writes the marker inside a string into every file: only the line that follows,
    // however far, ends it. A PostScript file written right after ends the file too.
    const std::string kop = "%!PS-Adobe-3.0\n%%Creator: proef met een regel die lang genoeg is\n";
    const std::string ruis_kb(2000, 'q');
    auto ps = bytes_van(kop + "(%%EOF) /SubFileDecode filter\n" + std::string(1500, 'p') + "\n%%EOF\n");
    auto d = ps;
    voeg_toe(d, ruis_kb);
    EXPECT_EQ(meet(d), (Treffer{"ps", ps.size()}));
    auto twee = bytes_van(kop + "%%EOF\n");
    const size_t eerste = twee.size();
    voeg_toe(twee, kop + "1 0 obj\n%%EOF\n" + ruis_kb);
    EXPECT_EQ(meet(twee), (Treffer{"ps", eerste}));
}

namespace {

// A zip of one stored member, written as the format lays it out, with a comment.
std::vector<uint8_t> kleine_zip(std::string naam, std::string_view inhoud, std::string_view commentaar) {
    auto le16 = [](std::vector<uint8_t>& d, uint32_t v) { d.push_back(v & 0xFF), d.push_back(v >> 8 & 0xFF); };
    auto le32 = [&](std::vector<uint8_t>& d, uint32_t v) { le16(d, v & 0xFFFF), le16(d, v >> 16); };
    std::vector<uint8_t> d = {'P', 'K', 3, 4};
    le16(d, 10), le16(d, 0), le16(d, 0), le16(d, 0), le16(d, 0), le32(d, 0);
    le32(d, inhoud.size()), le32(d, inhoud.size()), le16(d, naam.size()), le16(d, 0);
    voeg_toe(d, naam), voeg_toe(d, inhoud);
    const uint32_t map = d.size();
    voeg_toe(d, std::string_view("PK\x01\x02", 4));
    le16(d, 20), le16(d, 10), le16(d, 0), le16(d, 0), le16(d, 0), le16(d, 0), le32(d, 0);
    le32(d, inhoud.size()), le32(d, inhoud.size()), le16(d, naam.size()), le16(d, 0), le16(d, 0);
    le16(d, 0), le16(d, 0), le32(d, 0), le32(d, 0);
    voeg_toe(d, naam);
    const uint32_t map_grootte = d.size() - map;
    voeg_toe(d, std::string_view("PK\x05\x06", 4));
    le16(d, 0), le16(d, 0), le16(d, 1), le16(d, 1), le32(d, map_grootte), le32(d, map), le16(d, commentaar.size());
    voeg_toe(d, commentaar);
    return d;
}

}  // namespace

TEST(ZipRegel, CommentaarEnNaamlengte) {
    auto z = kleine_zip("a.txt", "hallo", std::string(100, 'c'));
    auto t = meet(z);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->lengte, z.size());  // the end record's start + 22 + 100
    EXPECT_EQ(t->woord, "zip");

    EXPECT_FALSE(meet(kleine_zip(std::string(600, 'n'), "x", "")));  // first name above 512 bytes
    EXPECT_TRUE(meet(kleine_zip(std::string(512, 'n'), "x", "")));
    auto geen_naam = kleine_zip("a", "x", "");
    geen_naam[26] = 0;
    EXPECT_FALSE(meet(geen_naam));
}

TEST(ZipRegel, SoortUitDeCentraleMapInVolgorde) {
    // Both a word and an xl member: the table's order decides, not the order in the directory.
    auto beide = kleine_zip("xl/workbook.xml", "x", "");
    auto met_word = kleine_zip("word/document.xml", "x", "");
    EXPECT_EQ(meet(met_word)->woord, "docx");
    EXPECT_EQ(meet(beide)->woord, "xlsx");
    auto z = kleine_zip("[Content_Types].xml", "xl/workbook word/document", "");
    EXPECT_EQ(meet(z)->woord, "zip");  // member data is not the central directory
    for (auto [naam, woord] : {std::pair{"AndroidManifest.xml", "apk"}, {"3D/3dmodel.model", "3mf"},
                               {"designmap.xml", "idml"}}) {
        EXPECT_EQ(meet(kleine_zip(naam, "x", ""))->woord, woord) << naam;
    }
    EXPECT_EQ(meet(kleine_zip("mimetype", "application/epub+zip", ""))->woord, "epub");
    EXPECT_EQ(meet(kleine_zip("mimetype", "application/vnd.oasis.opendocument.text", ""))->woord, "odt");
    EXPECT_EQ(meet(kleine_zip("mimetype", "text/plain", ""))->woord, "zip");
}

TEST(ZipRegel, ZonderPassendEindrecordGeenBestand) {
    auto z = kleine_zip("a.txt", "hallo", "");
    z[z.size() - 6] ^= 1;  // the directory offset no longer points back
    EXPECT_FALSE(meet(z));
}

namespace {

// An OLE header with 512-byte sectors whose single FAT sector (sector 0) marks sectors 0..hoogste in use.
std::vector<uint8_t> ole(uint32_t hoogste, std::u16string_view stroom, uint16_t shift = 9) {
    const size_t s = size_t{1} << shift;
    std::vector<uint8_t> d(s * (hoogste + 2), 0);
    const uint8_t sig[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(sig), std::end(sig), d.begin());
    auto le32 = [&](size_t o, uint32_t v) { for (int i = 0; i < 4; ++i) d[o + i] = v >> (8 * i) & 0xFF; };
    d[30] = static_cast<uint8_t>(shift);
    le32(44, 1);  // one FAT sector
    le32(48, 1);  // directory in sector 1
    le32(76, 0);
    for (size_t i = 1; i < 109; ++i) le32(76 + 4 * i, 0xFFFFFFFF);
    for (size_t j = 0; j < s / 4; ++j) le32(s + 4 * j, j <= hoogste ? 0xFFFFFFFE : 0xFFFFFFFF);
    for (size_t i = 0; i < stroom.size(); ++i) d[2 * s + 2 * i] = static_cast<uint8_t>(stroom[i]);
    return d;
}

}  // namespace

TEST(OleRegel, LengteUitDeFat) {
    auto t = meet(ole(9, u"WordDocument"));
    EXPECT_EQ(t, (Treffer{"doc", 11 * 512}));
    EXPECT_EQ(meet(ole(3, u"PowerPoint Document"))->woord, "ppt");
    EXPECT_EQ(meet(ole(3, u"__substg1.0_1000001F"))->woord, "msg");
    EXPECT_EQ(meet(ole(3, u"Book"))->woord, "xls");
    EXPECT_EQ(meet(ole(3, u"Inhoud"))->woord, "ole");
    EXPECT_EQ(meet(ole(3, u"Inhoud", 12))->lengte, 5 * 4096);

    auto vreemd = ole(3, u"Inhoud");
    vreemd[30] = 10;  // 1024-byte sectors do not exist
    EXPECT_FALSE(meet(vreemd));
}

TEST(OleRegel, FatSectorVerWegMaaktHetTeGroot) {
    // The header lists a FAT sector beyond 2 GiB: readable in this source, but the length is too large.
    Bron_ b(3ULL << 30);
    auto kop = ole(3, u"WordDocument");
    kop.resize(512);
    const uint32_t ver = 600000;  // x 4096 bytes
    kop[30] = 12;
    for (int i = 0; i < 4; ++i) kop[76 + i] = ver >> (8 * i) & 0xFF;
    b.bestand->plant(0, kop);
    auto v = b.venster();
    EXPECT_FALSE(ole_lengte(v));
}

TEST(ZevenzRegel, VolgendeKopBepaaltDeLengte) {
    auto zz = [](uint64_t offset, uint64_t grootte) {
        std::vector<uint8_t> d = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C, 0, 4};
        d.resize(32, 0);
        for (int i = 0; i < 8; ++i) d[12 + i] = offset >> (8 * i) & 0xFF, d[20 + i] = grootte >> (8 * i) & 0xFF;
        return d;
    };
    EXPECT_EQ(meet(zz(1000, 100)), (Treffer{"7z", 1132}));
    EXPECT_FALSE(meet(zz(0, 0)));
    EXPECT_FALSE(meet(zz(UINT64_MAX, 2)));  // the sum wraps
    EXPECT_FALSE(meet(zz(17179869152ULL, 1)));
    EXPECT_EQ(meet(zz(17179869151ULL, 1))->lengte, 17179869184ULL);
}

TEST(EindZoeken, VeelTreffersLezenDeBronNietTelkensOpnieuw) {
    // 2000 PDF headers, then one far "%%EOF": each hit searches to it, but the run's memory makes
    // the searches together read the source only a few times, for both line-end markers.
    const uint64_t lengte = 64ULL << 20;
    Bron_ b(lengte);
    for (uint64_t i = 0; i < 2000; ++i) b.bestand->plant(i * 4096, bytes_van("%PDF-1.4\n"));
    b.bestand->plant(lengte - 4000, bytes_van("\n%%EOF\n"));
    for (uint64_t i = 0; i < 2000; ++i) {
        auto v = b.venster(i * 4096);
        auto t = pdf_lengte(v);
        ASSERT_TRUE(t);
        ASSERT_EQ(i * 4096 + t->lengte, lengte - 4000 + 7);
    }
    // Each hit reads a window or two of its own; searching the source anew for every hit would read
    // it 2000 times.
    EXPECT_LT(b.bestand->gelezen, 2 * lengte + 2000 * (1ULL << 20));

}

TEST(EindZoeken, ZipEindrecordsDieEldersHeenWijzenWordenEenKeerGelezen) {
    // 2000 local headers without their own directory, then 200 end records that point nowhere:
    // every hit passes over all of them, but together the hits read the source only a few times.
    const uint64_t lengte = 64ULL << 20;
    Bron_ z(lengte);
    auto kop = kleine_zip("a.txt", "x", "");
    kop.resize(60);
    for (uint64_t i = 0; i < 2000; ++i) z.bestand->plant(i * 4096, kop);
    for (uint64_t i = 0; i < 200; ++i) z.bestand->plant((16ULL << 20) + i * 65536, bytes_van("PK\x05\x06 onzin"));
    for (uint64_t i = 0; i < 2000; ++i) {
        auto v = z.venster(i * 4096);
        EXPECT_FALSE(zip_lengte(v));
    }
    EXPECT_LT(z.bestand->gelezen, 2 * lengte + 2000 * (1ULL << 20));
}

TEST(EindZoeken, ZipIndexBlijftEenDoorgangMetMeerDanEenMiljoenWachtendeBlokken) {
    // 64 local headers; then 2^20 blocks; then an end record for each of those blocks, so that the
    // first hit's search leaves 2^20 records waiting for blocks ahead; then each header's own end
    // record, 1 MiB apart. Each hit still goes on from where the search before it stopped, instead
    // of searching the records after the waiting ones again from their start.
    const uint64_t koppen = 64, wachtend = 1 << 20, mib = 1 << 20;
    const uint64_t wachtend_op = (koppen + wachtend) * 512, eigen_op = wachtend_op + 22 * wachtend;
    const uint64_t lengte = eigen_op + koppen * mib;
    Bron_ z(lengte);
    auto kop = kleine_zip("a.txt", "x", "");
    kop.resize(60);
    auto record = [](uint64_t plek, uint64_t doel) {
        std::vector<uint8_t> r(22, 0);
        std::copy_n("PK\x05\x06", 4, r.begin());
        for (int i = 0; i < 4; ++i) r[16 + i] = static_cast<uint8_t>((plek - doel) >> (8 * i));  // directory offset
        return r;
    };
    std::vector<uint8_t> records;
    for (uint64_t j = 0; j < wachtend; ++j) {
        auto r = record(wachtend_op + 22 * j, (koppen + j) * 512);
        records.insert(records.end(), r.begin(), r.end());
    }
    z.bestand->plant(wachtend_op, std::move(records));
    for (uint64_t i = 0; i < koppen; ++i) {
        z.bestand->plant(i * 512, kop);
        z.bestand->plant(eigen_op + i * mib, record(eigen_op + i * mib, i * 512));
    }
    for (uint64_t i = 0; i < koppen; ++i) {
        auto v = z.venster(i * 512);
        EXPECT_EQ(zip_lengte(v), (Treffer{"zip", eigen_op + i * mib + 22 - i * 512})) << i;
    }
    // The blocks once, the records once, and a step of the search for each hit; searching the
    // records after the waiting ones again for each hit reads 2 GiB more.
    EXPECT_LT(z.bestand->gelezen, lengte + koppen * 3 * mib);
}

TEST(EindZoeken, ZipMetGeheugenGeeftWatZonderGeheugenGeeft) {
    // Real archives, one of them holding another stored, end records of other archives in between,
    // and an archive whose directory is damaged: every hit, taken in the walk's order with the
    // run's memory, gets exactly the answer of a search from scratch.
    std::vector<uint8_t> beeld = ruis(4 << 20, 3);
    uint64_t op = 0;
    std::vector<uint64_t> treffers;
    for (const char* naam : {"genest.zip", "archief.zip", "verslag.docx", "commentaar.zip", "genest.zip", "boek.epub"}) {
        auto d = hulp::lees_bestand(hulp::fixture(std::string("documenten/") + naam));
        ASSERT_FALSE(d.empty());
        if (op == 4096 * 40) d[d.size() - 10] ^= 0x40;  // this one's directory offset no longer points back
        std::copy(d.begin(), d.end(), beeld.begin() + static_cast<long>(op));
        // Hits inside each archive as well: the stored inner zip, and every local header.
        for (uint64_t i = 0; i + 4 <= d.size(); ++i)
            if (d[i] == 'P' && d[i + 1] == 'K' && d[i + 2] == 3 && d[i + 3] == 4) treffers.push_back(op + i);
        op = (op + d.size() + 4096 * 3) / 4096 * 4096;
        if (op < 4096 * 40) op = 4096 * 40;
    }
    EXPECT_GE(vergelijk(zip_lengte, beeld, treffers), 5u);
}

TEST(EindZoeken, EofKetenMetGeheugenGeeftWatZonderGeheugenGeeft) {
    // Hits, "%%EOF" lines with and without an update after them, markers inside lines, CR and LF
    // line ends: every hit in the walk's order with the run's memory, and for several maxima, gets
    // the answer of a search from scratch.
    std::mt19937 gen(5);
    std::vector<uint8_t> beeld;
    std::vector<uint64_t> treffers;
    const std::vector<std::string> stukken = {"%PDF-1.4\n", "\n%%EOF\n", "\r\n%%EOF\r\n1 0 obj\n", "\n%%EOF\nxref\n",
                                              "(%%EOF)", "\r%%EOF\r", "\n%%EOF"};
    while (beeld.size() < (1 << 20)) {
        const auto& s = stukken[gen() % stukken.size()];
        if (s[0] == '%') treffers.push_back(beeld.size());
        voeg_toe(beeld, s);
        beeld.resize(beeld.size() + gen() % 3000, 'z');
    }
    for (uint64_t maximum : {2000ULL, 20000ULL, 1ULL << 40}) {
        SCOPED_TRACE(maximum);
        Bron_ met(beeld);
        Bron_ zonder(beeld);
        for (uint64_t h : treffers) {
            auto v = met.venster(h);
            auto w = venster_op(zonder.bron, h, nullptr);
            ASSERT_EQ(zoek_eof_einde(v, maximum), zoek_eof_einde(w, maximum)) << h;
        }
    }
}

TEST(EindZoeken, LangeBijwerkingsketensWordenEenKeerGelopen) {
    // Many PDF starts, then a long chain of "%%EOF" lines each followed by an update, running past
    // the maximum: every hit gives nothing, and the chain is walked about once, not once per hit.
    const uint64_t lengte = 32ULL << 20;
    Bron_ b(lengte);
    for (uint64_t i = 0; i < 1000; ++i) b.bestand->plant(i * 4096, bytes_van("%PDF-1.4\n"));
    for (uint64_t p = 8ULL << 20; p + 64 < lengte; p += 2048) b.bestand->plant(p, bytes_van("\n%%EOF\n9 0 obj\n"));
    for (uint64_t i = 0; i < 1000; ++i) {
        auto v = b.venster(i * 4096);
        EXPECT_FALSE(zoek_eof_einde(v, 16ULL << 20));
    }
    EXPECT_LT(b.bestand->gelezen, 4 * lengte + 1000 * (1ULL << 20));
}
