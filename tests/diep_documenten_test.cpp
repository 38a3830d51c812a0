// The deep scan over an image of random bytes with documents, archives, audio and video planted at
// block starts: every planted file comes back with its exact length, type word, name and folder.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>

#include <fmt/format.h>

#include "carve_regels.hpp"
#include "kern/carve/diep.hpp"

using namespace regels;

TEST(DiepeScanDocumenten, GeplanteBestandenKomenPreciesTerug) {
    struct Plant {
        const char* bestand;
        const char* woord;
        const char* map;
        // Both start at 0 and are filled in while planting; the checks after the scan use them as
        // the expected offset and length.
        uint64_t op = 0, lengte = 0;
    };
    // The order matters: files are planted at rising offsets in this order, and the results are
    // later compared with it index by index.
    std::vector<Plant> planten = {
        {"brief.pdf", "pdf", "\\Diepe scan\\Documenten"},   {"bijgewerkt.pdf", "pdf", "\\Diepe scan\\Documenten"},
        {"tekening.ai", "ai", "\\Diepe scan\\Ontwerp"},      {"pagina.ps", "ps", "\\Diepe scan\\Overig"},
        {"lijn.eps", "eps", "\\Diepe scan\\Ontwerp"},        {"genest.zip", "zip", "\\Diepe scan\\Archieven"},
        {"verslag.docx", "docx", "\\Diepe scan\\Documenten"}, {"boek.epub", "epub", "\\Diepe scan\\Documenten"},
        {"tekst.odt", "odt", "\\Diepe scan\\Documenten"},    {"archief.7z", "7z", "\\Diepe scan\\Archieven"},
        {"tabel.xls", "xls", "\\Diepe scan\\Documenten"},    {"bericht.msg", "msg", "\\Diepe scan\\Documenten"},
        {"film.mp4", "mp4", "\\Diepe scan\\Video"},          {"film.mov", "mov", "\\Diepe scan\\Video"},
        {"lied.m4a", "m4a", "\\Diepe scan\\Muziek"},         {"film.webm", "webm", "\\Diepe scan\\Video"},
        {"film.mkv", "mkv", "\\Diepe scan\\Video"},          {"film.avi", "avi", "\\Diepe scan\\Video"},
        {"toon.wav", "wav", "\\Diepe scan\\Muziek"},         {"lied-v1.mp3", "mp3", "\\Diepe scan\\Muziek"},
        {"lied.mp3", "mp3", "\\Diepe scan\\Muziek"},
    };
    const uint64_t blok = 4096;
    auto beeld = ruis(24 << 20, 11);
    uint64_t op = 3 * blok;
    for (auto& p : planten) {
        auto data = hulp::lees_bestand(hulp::fixture(std::string("documenten/") + p.bestand));
        ASSERT_FALSE(data.empty()) << p.bestand;
        // Keeps the image's last MiB free of plants, so the cut-off video copied there later
        // cannot overwrite one.
        ASSERT_LT(op + data.size(), beeld.size() - (1 << 20));
        std::copy(data.begin(), data.end(), beeld.begin() + static_cast<long>(op));
        p.op = op, p.lengte = data.size();
        // Leaves at least 5000 bytes of noise after the file, then rounds up to a block start,
        // since only those are probed. From 12288 with a file of 10000 bytes: 31383 / 4096 gives
        // 7, so the next goes at 28672.
        op = (op + data.size() + 5000 + blok - 1) / blok * blok;
    }
    // A video cut off by the end of the source is not listed.
    auto film = hulp::lees_bestand(hulp::fixture("documenten/film.mp4"));
    // The image is a whole number of blocks long, so this header does sit on a block start; only
    // the missing remainder keeps it out of the results.
    std::copy(film.begin(), film.begin() + 4096, beeld.end() - 4096);

    Bron_ b(beeld);
    std::atomic<bool> stop{false};
    uint32_t teller = 1;
    std::vector<Vondst> gemeld;
    // The reported batches are gathered apart from the returned list, so that the two can be
    // compared in size at the end.
    auto gevonden = diepe_scan(b.bron, blok, nullptr, {}, stop, teller, [&](Voortgang, std::vector<Vondst> partij) {
        for (auto& v : partij) gemeld.push_back(std::move(v));
    });
    // Fatal, because the loop indexes both lists together. An extra hit, in the noise or on the
    // cut-off video, fails here as well.
    ASSERT_EQ(gevonden.size(), planten.size());
    std::map<std::string, int> per_woord;
    for (size_t i = 0; i < planten.size(); ++i) {
        const auto& p = planten[i];
        const auto& v = gevonden[i];
        SCOPED_TRACE(p.bestand);
        EXPECT_EQ(v.plek, p.op);
        EXPECT_EQ(v.ext, p.woord);
        EXPECT_EQ(v.grootte, p.lengte);
        EXPECT_EQ(v.map, p.map);
        const auto* reeks = std::get_if<Reeks>(&v.inhoud);
        ASSERT_NE(reeks, nullptr);
        EXPECT_EQ(reeks->begin, p.op);
        EXPECT_EQ(reeks->lengte, p.lengte);
        std::string naam = p.woord;
        for (auto& c : naam) c = static_cast<char>(std::toupper(c));
        // Numbers run per type word and start at 1: the two PDFs become PDF_00001.pdf and
        // PDF_00002.pdf, while 7z, whose digit has no upper case, gives 7Z_00001.7z.
        EXPECT_EQ(v.naam, fmt::format("{}_{:05}.{}", naam, ++per_woord[p.woord], p.woord));
    }
    EXPECT_EQ(gemeld.size(), planten.size());
}

TEST(DiepeScanDocumenten, PdfsNaElkaarOpEenFatVolumeBlijvenDrie) {
    // Three Ghostscript PDFs copied one after the other onto a FAT volume of 512-byte clusters: each
    // next file begins in the cluster after the previous one's end, and each comes back alone.
    auto bron = open_kopie(hulp::fixture("pdfreeks/fat.img").string());
    ASSERT_TRUE(bron);
    std::atomic<bool> stop{false};
    uint32_t teller = 1;
    auto gevonden = diepe_scan(*bron, 512, nullptr, {}, stop, teller, [](Voortgang, std::vector<Vondst>) {});
    // A PDF that ran on into its neighbour would lower this count.
    ASSERT_EQ(gevonden.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto origineel = hulp::lees_bestand(hulp::fixture(fmt::format("pdfreeks/reeks{}.pdf", i + 1)));
        ASSERT_FALSE(origineel.empty());
        const auto& reeks = std::get<Reeks>(gevonden[i].inhoud);
        EXPECT_EQ(gevonden[i].ext, "pdf");
        // Fatal and ahead of the read, because the buffer below takes its size from the found
        // length.
        ASSERT_EQ(reeks.lengte, origineel.size()) << i;
        std::vector<uint8_t> gedragen(reeks.lengte);
        ASSERT_TRUE(lees_op(*bron, reeks.begin, gedragen));
        // Comparing inside EXPECT_TRUE keeps a failure from printing the bytes of both files.
        EXPECT_TRUE(gedragen == origineel) << i;
    }
}
