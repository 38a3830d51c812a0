// The remnant wipe on NTFS volumes made by mkntfs and filled through ntfs-3g, with really deleted
// files: live files must read back unchanged, the volume must still check clean, the chosen files'
// clusters must hold the last pass, and nothing in use may be written.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "hulp/hulp.hpp"
#include "kern/bron.hpp"
#include "kern/ntfs.hpp"
#include "kern/wis.hpp"
#include "platform/zelfde_opslag.hpp"

namespace fs = std::filesystem;
using namespace kern;

namespace {

bool alles(const std::vector<uint8_t>& data, uint8_t waarde) {
    return std::all_of(data.begin(), data.end(), [&](uint8_t b) { return b == waarde; });
}

class Restanten : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hulp::is_root()) GTEST_SKIP() << "ntfs-3g koppelen vraagt root";
        if (!hulp::heeft_programma("ntfs-3g") || !hulp::heeft_programma("convert")) GTEST_SKIP() << "ntfs-3g of convert ontbreekt";
        beeld = werk / "vol.img";
        { std::ofstream(beeld).close(); }
        fs::resize_file(beeld, 16 * 1048576);
        ASSERT_EQ(hulp::voer_uit({"/usr/sbin/mkntfs", "-F", "-q", "-f", "-L", "Wis", beeld.string()}).status, 0);
        koppel();
        maak_foto(mnt / "bewaar.jpg", "plasma:red-blue", 300);
        maak_foto(mnt / "foto1.jpg", "plasma:green-yellow", 400);
        maak_foto(mnt / "foto2.jpg", "plasma:white-black", 250);
        fs::create_directories(mnt / "map");
        maak_foto(mnt / "map" / "foto3.jpg", "plasma:red-green", 200);
        hulp::schrijf_bestand(mnt / "klein-foto.txt", std::vector<uint8_t>(100, 'k'));
        std::vector<uint8_t> tekst;
        for (int i = 0; i < 30000; ++i) tekst.push_back(static_cast<uint8_t>('a' + i % 26));
        hulp::schrijf_bestand(mnt / "notities.txt", tekst);
        for (const char* weg : {"foto1.jpg", "foto2.jpg", "map/foto3.jpg", "klein-foto.txt"}) fs::remove(mnt / weg);
        levend = afdruk();
        ontkoppel();
    }

    void TearDown() override {
        if (gekoppeld) ontkoppel();
    }

    void koppel(bool alleen_lezen = false) {
        fs::create_directories(mnt);
        std::vector<std::string> argv{"ntfs-3g", beeld.string(), mnt.string()};
        if (alleen_lezen) argv.insert(argv.begin() + 1, {"-o", "ro"});
        auto uit = hulp::voer_uit(argv);
        ASSERT_EQ(uit.status, 0) << uit.fout;
        gekoppeld = true;
    }
    void ontkoppel() {
        hulp::voer_uit({"umount", mnt.string()});
        gekoppeld = false;
        // ntfs-3g on a file goes on writing and holds the image a moment after the unmount returns.
        for (int i = 0; i < 500 && platform::opslag_in_gebruik(platform::opslag_van(beeld.string())); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    void maak_foto(const fs::path& pad, const std::string& bron, int maat) {
        auto uit = hulp::voer_uit({"convert", "-seed", "7", "-size", fmt(maat), bron, "-quality", "95", pad.string()});
        ASSERT_EQ(uit.status, 0) << uit.fout;
    }
    static std::string fmt(int maat) { return std::to_string(maat) + "x" + std::to_string(maat); }

    std::map<std::string, std::string> afdruk() {
        std::map<std::string, std::string> uit;
        for (auto& e : fs::recursive_directory_iterator(mnt))
            if (e.is_regular_file()) uit[fs::relative(e.path(), mnt).string()] = hulp::sha256(e.path());
        return uit;
    }

    std::vector<Vondst> scan() {
        auto bron = open_kopie(beeld.string());
        EXPECT_TRUE(bron);
        auto volume = ntfs_open(*bron);
        EXPECT_TRUE(volume) << (volume ? "" : volume.error());
        std::atomic<bool> stop{false};
        auto lijst = snelle_scan(*volume, *bron, false, stop, [](Voortgang, std::vector<Vondst>) {});
        uint32_t id = 1;
        for (auto& v : lijst) v.id = id++;
        return lijst;
    }

    std::vector<Vondst> met_naam(const std::vector<Vondst>& lijst, const std::string& deel) {
        std::vector<Vondst> uit;
        for (const auto& v : lijst)
            if (v.naam.find(deel) != std::string::npos) uit.push_back(kloon_vondst(v));
        return uit;
    }

    std::vector<uint8_t> clusters_van(const Vondst& v, uint64_t cs) {
        std::vector<uint8_t> uit;
        auto data = hulp::lees_bestand(beeld);
        for (const auto& s : std::get<Stukken>(v.inhoud).stukken)
            if (s.aanwezig) uit.insert(uit.end(), data.begin() + s.lcn * cs, data.begin() + (s.lcn + s.aantal) * cs);
        return uit;
    }

    hulp::TijdelijkeMap werk;
    fs::path beeld, mnt = werk / "mnt";
    bool gekoppeld = false;
    std::map<std::string, std::string> levend;
};

}  // namespace

TEST_F(Restanten, WistDeGekozenResten) {
    auto voor = scan();
    auto fotos = met_naam(voor, "foto");
    ASSERT_EQ(fotos.size(), 4u);
    std::vector<uint32_t> te_wissen;
    for (const auto& v : fotos) {
        if (std::holds_alternative<Stukken>(v.inhoud)) {
            EXPECT_EQ(v.staat, Staat::Goed) << v.naam;
            te_wissen.push_back(v.id);
        }
    }
    ASSERT_EQ(te_wissen.size(), 3u) << "drie foto's buiten de bestandstabel";
    auto uit = wis_in_kopie(beeld.string(), fotos, 1);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(uit->gewist, 3u);
    EXPECT_EQ(uit->gecontroleerd, 3u);
    EXPECT_EQ(uit->gewiste_ids, te_wissen);
    EXPECT_EQ(uit->bezet_overgeslagen, 0u);
    ASSERT_EQ(uit->overgeslagen.size(), 1u);
    EXPECT_EQ(uit->overgeslagen[0], std::make_pair(std::string("klein-foto.txt"),
                                                   std::string("klein bestand in de bestandstabel; wis de vrije ruimte")));
    uint64_t bytes = 0;
    for (const auto& v : fotos) {
        if (!std::holds_alternative<Stukken>(v.inhoud)) continue;
        auto clusters = clusters_van(v, 4096);
        bytes += clusters.size();
        EXPECT_TRUE(alles(clusters, 0)) << v.naam << ": één pas laat nullen achter";
    }
    EXPECT_EQ(uit->bytes, bytes);

    // A second scan sees the wiped files as overwritten; the volume still checks clean and every
    // live file reads back unchanged.
    for (const auto& v : met_naam(scan(), "foto"))
        if (std::holds_alternative<Stukken>(v.inhoud)) {
            EXPECT_EQ(v.staat, Staat::Overschreven) << v.naam;
        }
    auto controle = hulp::voer_uit({"ntfsfix", "-n", beeld.string()});
    EXPECT_EQ(controle.status, 0) << controle.uit << controle.fout;
    koppel(true);
    EXPECT_EQ(afdruk(), levend);
}

TEST_F(Restanten, DriePassenEnWatBezetOfBuitenHetVolumeLigt) {
    auto bron = open_kopie(beeld.string());
    ASSERT_TRUE(bron);
    auto volume = ntfs_open(*bron);
    ASSERT_TRUE(volume);
    const uint64_t cs = volume->clustergrootte;
    auto foto = met_naam(scan(), "foto1.jpg");
    ASSERT_EQ(foto.size(), 1u);
    auto oud = clusters_van(foto[0], cs);
    const auto& runs = std::get<Stukken>(foto[0].inhoud).stukken;

    auto vondst = [](std::string naam, Inhoud inhoud, Herkomst herkomst = Herkomst::Snel) {
        Vondst v;
        v.naam = std::move(naam);
        v.inhoud = std::move(inhoud);
        v.herkomst = herkomst;
        return v;
    };
    std::vector<Vondst> lijst;
    lijst.push_back(kloon_vondst(foto[0]));
    lijst.push_back(vondst("mft", Stukken{volume->mft_stukken, cs, 0, 0}));
    lijst.push_back(vondst("voorbij", Stukken{{{true, volume->clusters + 5, 10}}, cs, 0, 0}));
    lijst.push_back(vondst("oneindig", Stukken{{{true, UINT64_MAX - 3, 8}}, cs, 0, 0}));
    lijst.push_back(vondst("leeg", Stukken{{{false, 0, 5}}, cs, 0, 0}));
    lijst.push_back(vondst("bak", Pad{"/x/$Recycle.Bin/$R1"}, Herkomst::Prullenbak));
    lijst.push_back(vondst("versie", Stukken{runs, cs, 0, 0}, Herkomst::Versie));
    // A carved span inside the first run: begin inside its first cluster, 5000 bytes on.
    lijst.push_back(vondst("span", Reeks{runs.front().lcn * cs + 100, 5000}, Herkomst::Diep));
    for (size_t i = 0; i < lijst.size(); ++i) lijst[i].id = static_cast<uint32_t>(i + 1);

    auto grootte = fs::file_size(beeld);
    auto uit = wis_in_kopie(beeld.string(), lijst, 3);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(fs::file_size(beeld), grootte);
    EXPECT_EQ(uit->gewiste_ids, (std::vector<uint32_t>{1, 8}));
    uint64_t mft_clusters = 0;
    for (const auto& s : volume->mft_stukken) mft_clusters += s.aantal;
    EXPECT_EQ(uit->bezet_overgeslagen, mft_clusters + 10 + 8);
    const std::string bezet = "plek al in gebruik door een ander bestand (oude inhoud is al weg)";
    std::vector<std::pair<std::string, std::string>> verwacht = {
        {"mft", bezet}, {"voorbij", bezet}, {"oneindig", bezet}, {"leeg", bezet},
        {"bak", "niet op deze schijf"}, {"versie", "bestaand bestand; gebruik \"Veilig verwijderen\""}};
    EXPECT_EQ(uit->overgeslagen, verwacht);
    EXPECT_EQ(uit->bytes, oud.size() + 2 * cs);

    auto nieuw = clusters_van(foto[0], cs);
    EXPECT_NE(nieuw, oud);
    EXPECT_FALSE(alles(nieuw, 0));
    EXPECT_FALSE(alles(nieuw, 0xFF)) << "de laatste van drie passen is gegenereerd";
    koppel(true);
    EXPECT_EQ(afdruk(), levend);
}

TEST_F(Restanten, SchrijftNietVoorbijHetEindVanDeKopie) {
    // A copy cut short: its boot sector still claims the whole volume, but clusters past the file's end
    // are counted as outside and never written, so the copy does not grow.
    auto bron = open_kopie(beeld.string());
    auto volume = ntfs_open(*bron);
    ASSERT_TRUE(volume);
    const uint64_t cs = volume->clustergrootte;
    uint64_t eerste = volume->clusters - 200;
    for (uint64_t c = eerste; c < eerste + 10; ++c) ASSERT_FALSE(cluster_bezet(*volume, c));
    fs::resize_file(beeld, (volume->clusters - 195) * cs);
    std::vector<Vondst> lijst(2);
    lijst[0].naam = "aan-het-eind";
    lijst[0].inhoud = Stukken{{{true, eerste, 10}}, cs, 0, 0};
    // Wholly past the copy's end: skipped and counted, but nothing says another file took its place.
    lijst[1].naam = "erachter";
    lijst[1].inhoud = Stukken{{{true, volume->clusters - 150, 10}}, cs, 0, 0};
    auto uit = wis_in_kopie(beeld.string(), lijst, 1);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(uit->bezet_overgeslagen, 15u);
    EXPECT_EQ(uit->bytes, 5 * cs);
    EXPECT_EQ(uit->gewist, 1u);
    EXPECT_EQ(uit->overgeslagen,
              (std::vector<std::pair<std::string, std::string>>{
                  {"erachter", "plek ligt voorbij het einde van de kopie of schijf (korter dan het volume); hier niets te wissen"}}));
    EXPECT_EQ(fs::file_size(beeld), (volume->clusters - 195) * cs);
}

TEST_F(Restanten, HerhaaldeEnOverlappendeRunsEenKeer) {
    // A damaged run list that repeats one range a thousand times and overlaps it once more: each
    // cluster is written, read back and counted once, not once per run that names it.
    auto bron = open_kopie(beeld.string());
    auto volume = ntfs_open(*bron);
    ASSERT_TRUE(volume);
    const uint64_t cs = volume->clustergrootte;
    uint64_t eerste = volume->clusters - 200;
    for (uint64_t c = eerste; c < eerste + 15; ++c) ASSERT_FALSE(cluster_bezet(*volume, c));
    std::vector<Stuk> runs(1000, Stuk{true, eerste, 10});
    runs.push_back(Stuk{true, eerste + 5, 10});
    Vondst v;
    v.id = 4;
    v.naam = "herhaald";
    v.inhoud = Stukken{runs, cs, 0, 0};
    auto uit = wis_in_kopie(beeld.string(), {v}, 2);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(uit->gewiste_ids, (std::vector<uint32_t>{4}));
    EXPECT_EQ(uit->bytes, 15 * cs);
    EXPECT_EQ(uit->bezet_overgeslagen, 0u);
}

TEST_F(Restanten, GekoppeldVolumeWeigertHetSlot) {
    auto lus = hulp::voer_uit({"losetup", "--find", "--show", beeld.string()});
    ASSERT_EQ(lus.status, 0) << lus.fout;
    std::string apparaat = lus.uit.substr(0, lus.uit.find('\n'));
    fs::create_directories(mnt);
    ASSERT_EQ(hulp::voer_uit({"ntfs-3g", apparaat, mnt.string()}).status, 0);
    gekoppeld = true;
    fs::create_directories(werk / "kaart");
    fs::create_symlink(apparaat, werk / "kaart" / "e::");
    fs::create_directory_symlink(mnt, werk / "kaart" / "e:");
    setenv("NORVI_SCHIJVEN", (werk / "kaart").c_str(), 1);
    auto op_schijf = wis_op_schijf('e', {}, 1);
    auto in_kopie = wis_in_kopie(beeld.string(), {}, 1);
    unsetenv("NORVI_SCHIJVEN");
    ontkoppel();
    // Unmounted, the same device takes the lock: an empty list gives an empty report, and the chosen
    // files are wiped on the device (unbuffered, so the image behind it holds the pass at once).
    setenv("NORVI_SCHIJVEN", (werk / "kaart").c_str(), 1);
    auto vrij = wis_op_schijf('E', {}, 1);
    auto fotos = met_naam(scan(), "foto");
    auto gewist = wis_op_schijf('E', fotos, 1);
    unsetenv("NORVI_SCHIJVEN");
    hulp::voer_uit({"losetup", "-d", apparaat});
    ASSERT_TRUE(gewist) << gewist.error();
    EXPECT_EQ(gewist->gewist, 3u);
    for (const auto& v : fotos) {
        if (std::holds_alternative<Stukken>(v.inhoud)) {
            EXPECT_TRUE(alles(clusters_van(v, 4096), 0)) << v.naam;
        }
    }
    ASSERT_FALSE(op_schijf);
    EXPECT_EQ(op_schijf.error(), "in_gebruik");
    ASSERT_FALSE(in_kopie);
    EXPECT_EQ(in_kopie.error(), "in_gebruik");
    ASSERT_TRUE(vrij) << vrij.error();
    EXPECT_EQ(*vrij, WisVerslag{});
}

TEST_F(Restanten, GekoppeldBeeldLangsElkeAndereWeg) {
    // The image is mounted through one loop device; a second loop device over it, a hard link of it
    // and a loop device over that hard link are all the same storage and are refused before a byte is
    // written, from the engine and from nvcli's wipe step.
    auto maak_lus = [&](const fs::path& bestand) {
        auto lus = hulp::voer_uit({"losetup", "--find", "--show", bestand.string()});
        EXPECT_EQ(lus.status, 0) << lus.fout;
        return lus.uit.substr(0, lus.uit.find('\n'));
    };
    fs::create_hard_link(beeld, werk / "harde-link.img");
    std::string eerste = maak_lus(beeld);
    std::string tweede = maak_lus(beeld);
    std::string derde = maak_lus(werk / "harde-link.img");
    fs::create_directories(mnt);
    ASSERT_EQ(hulp::voer_uit({"ntfs-3g", eerste, mnt.string()}).status, 0);
    gekoppeld = true;
    auto fotos = met_naam(scan(), "foto");
    const auto voor = hulp::sha256(beeld);
    auto nvcli = hulp::bouwmap() / "src" / "bin" / "nvcli" / "nvcli";
    std::vector<std::string> fouten, regels;
    for (const std::string& weg : {tweede, derde, (werk / "harde-link.img").string()}) {
        auto uit = wis_in_kopie(weg, fotos, 1);
        fouten.push_back(uit ? "geen fout" : uit.error());
        auto cli = hulp::voer_uit({nvcli.string(), weg, "wis", "foto"});
        regels.push_back(cli.uit.substr(std::min(cli.uit.size(), cli.uit.find("wis "))));
    }
    const auto na = hulp::sha256(beeld);
    ontkoppel();
    for (const auto& l : {eerste, tweede, derde}) hulp::voer_uit({"losetup", "-d", l});
    EXPECT_EQ(na, voor);
    for (const auto& f : fouten) EXPECT_EQ(f, "in_gebruik");
    for (const auto& r : regels) EXPECT_EQ(r, "wis 4 items: Err(\"in_gebruik\")\n");
}

TEST_F(Restanten, GekoppeldBeeldOnderEenAndereNaam) {
    // ntfs-3g straight on the image, which is then renamed, or deleted beside a hard link: the mount
    // still names the old path, but ntfs-3g holds the image open for writing, so it is still in use.
    fs::create_directories(mnt);
    ASSERT_EQ(hulp::voer_uit({"ntfs-3g", beeld.string(), mnt.string()}).status, 0);
    gekoppeld = true;
    auto fotos = met_naam(scan(), "foto");
    ASSERT_FALSE(fotos.empty());
    const fs::path hernoemd = werk / "hernoemd.img", link = werk / "link.img";
    fs::rename(beeld, hernoemd);
    const auto voor = hulp::sha256(hernoemd);
    auto nvcli = hulp::bouwmap() / "src" / "bin" / "nvcli" / "nvcli";
    auto na_hernoemen = wis_in_kopie(hernoemd.string(), fotos, 1);
    auto cli = hulp::voer_uit({nvcli.string(), hernoemd.string(), "wis", "foto"});
    fs::create_hard_link(hernoemd, link);
    fs::remove(hernoemd);
    auto na_wissen = wis_in_kopie(link.string(), fotos, 1);
    const auto na = hulp::sha256(link);
    beeld = link;
    ontkoppel();
    EXPECT_EQ(na, voor);
    EXPECT_EQ(na_hernoemen ? "geen fout" : na_hernoemen.error(), "in_gebruik");
    EXPECT_EQ(na_wissen ? "geen fout" : na_wissen.error(), "in_gebruik");
    EXPECT_EQ(cli.uit.substr(std::min(cli.uit.size(), cli.uit.find("wis "))), "wis 4 items: Err(\"in_gebruik\")\n");
    // Once unmounted it is free again.
    auto vrij = wis_in_kopie(link.string(), fotos, 1);
    EXPECT_TRUE(vrij) << vrij.error();
}

TEST(RestantenZonderNtfs, WeigertAndereBeelden) {
    hulp::TijdelijkeMap werk;
    for (const char* naam : {"mbr.img", "fat32.img"}) {
        fs::path kopie = werk / naam;
        fs::copy_file(hulp::fixture(naam), kopie);
        auto voor = hulp::sha256(kopie);
        auto uit = wis_in_kopie(kopie.string(), {}, 3);
        ASSERT_FALSE(uit) << naam;
        EXPECT_EQ(uit.error().rfind("Wissen kan alleen op NTFS: ", 0), 0u) << uit.error();
        EXPECT_EQ(hulp::sha256(kopie), voor);
    }
    auto weg = wis_in_kopie((werk / "weg.img").string(), {}, 1);
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "No such file or directory (os error 2)");
}

TEST(Verslag, SamenvoegenTeltOpEnHangtAan) {
    WisVerslag a{1, 100, {{"a", "x"}}, 2, {7}, 1};
    verslag_samenvoegen(a, WisVerslag{2, 50, {{"b", "y"}}, 3, {8, 9}, 2});
    EXPECT_EQ(a, (WisVerslag{3, 150, {{"a", "x"}, {"b", "y"}}, 5, {7, 8, 9}, 3}));
    EXPECT_EQ(schrijffout_melding(platform::fout_van_code(ENOSPC)),
              "Wegschrijven naar de schijf mislukt: No space left on device (os error 28)");
}

TEST_F(Restanten, NvcliWisStap) {
    auto nvcli = hulp::bouwmap() / "src" / "bin" / "nvcli" / "nvcli";
    auto uit = hulp::voer_uit({nvcli.string(), beeld.string(), "wis", "foto"});
    EXPECT_EQ(uit.status, 0) << uit.fout;
    auto regel = uit.uit.substr(uit.uit.find("wis "));
    EXPECT_EQ(regel.rfind("wis 4 items: Ok(WisVerslag { gewist: 3, bytes: ", 0), 0u) << regel;
    EXPECT_NE(regel.find("overgeslagen: [(\"klein-foto.txt\", \"klein bestand in de bestandstabel; wis de vrije ruimte\")], "
                         "bezet_overgeslagen: 0, gewiste_ids: ["),
              std::string::npos)
        << regel;
    EXPECT_NE(regel.find("], gecontroleerd: 3 })\n"), std::string::npos) << regel;
    for (const auto& v : met_naam(scan(), "foto")) {
        if (std::holds_alternative<Stukken>(v.inhoud)) {
            EXPECT_EQ(v.staat, Staat::Overschreven) << v.naam;
        }
    }
    koppel(true);
    EXPECT_EQ(afdruk(), levend);
}
