// The free-space wipe on small file systems that really fill up: a size-limited tmpfs and a
// loop-mounted ext4 volume, each mapped as a drive letter.
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "hulp/hulp.hpp"
#include "kern/veilig.hpp"
#include "kern/wis.hpp"

namespace fs = std::filesystem;
using namespace kern;

namespace {

constexpr const char* VULMAP = "Norvi-vrije-ruimte.tmp";

// Drive X: a 24 MiB tmpfs, drive Y: a 32 MiB ext4 image on a loop device, drive Z: another tmpfs.
class VrijeRuimte : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hulp::is_root()) GTEST_SKIP() << "koppelen vraagt root";
        for (const char* naam : {"x", "y", "z", "kaart"}) fs::create_directories(werk / naam);
        ASSERT_EQ(mount("tmpfs", (werk / "x").c_str(), "tmpfs", 0, "size=24m"), 0);
        ASSERT_EQ(mount("tmpfs", (werk / "z").c_str(), "tmpfs", 0, "size=8m"), 0);
        fs::path beeld = werk / "ext4.img";
        { std::ofstream(beeld).close(); }
        fs::resize_file(beeld, 32 * 1048576);
        auto mkfs = hulp::voer_uit({"/usr/sbin/mkfs.ext4", "-q", "-F", "-m", "0", beeld.string()});
        ASSERT_EQ(mkfs.status, 0) << mkfs.fout;
        auto koppel = hulp::voer_uit({"mount", "-o", "loop", beeld.string(), (werk / "y").string()});
        ASSERT_EQ(koppel.status, 0) << koppel.fout;
        ext4_gekoppeld = true;
        fs::create_directory_symlink(werk / "x", werk / "kaart" / "x:");
        fs::create_directory_symlink(werk / "y", werk / "kaart" / "y:");
        fs::create_directory_symlink(werk / "z", werk / "kaart" / "z:");
        setenv("NORVI_SCHIJVEN", (werk / "kaart").c_str(), 1);
    }
    void TearDown() override {
        unsetenv("NORVI_SCHIJVEN");
        unsetenv("XDG_DATA_HOME");
        umount2((werk / "x").c_str(), MNT_DETACH);
        umount2((werk / "z").c_str(), MNT_DETACH);
        if (ext4_gekoppeld) hulp::voer_uit({"umount", (werk / "y").string()});
    }

    // Runs the wipe, collecting every report.
    tl::expected<VrijVerslag, std::string> wis(char letter, uint32_t passen, std::optional<uint64_t> limiet = {},
                                               std::function<void(const VrijVoortgang&)> ook = {}) {
        meldingen.clear();
        return vrije_ruimte_wissen(letter, passen, limiet, stop, [&](VrijVoortgang v) {
            if (ook) ook(v);
            meldingen.push_back(std::move(v));
        }, KLEIN_MAX_CONSOLE);
    }

    // The files that were there before, byte for byte.
    std::map<std::string, std::string> afdruk(const fs::path& wortel) {
        std::map<std::string, std::string> uit;
        for (auto& e : fs::recursive_directory_iterator(wortel))
            if (e.is_regular_file()) uit[fs::relative(e.path(), wortel).string()] = hulp::sha256(e.path());
        return uit;
    }

    hulp::TijdelijkeMap werk;
    bool ext4_gekoppeld = false;
    std::atomic<bool> stop{false};
    std::vector<VrijVoortgang> meldingen;
};

}  // namespace

TEST_F(VrijeRuimte, VultControleertEnRuimtOpOpTmpfs) {
    hulp::schrijf_bestand(werk / "x" / "blijft.txt", std::vector<uint8_t>(3000, 0x42));
    auto voor = afdruk(werk / "x");
    auto uit = wis('x', 3);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_GT(uit->bytes, 20u * 1048576) << "de schijf raakt echt vol";
    EXPECT_EQ(uit->bestanden, 1u);
    EXPECT_EQ(uit->passen, 3u);
    EXPECT_FALSE(uit->gestopt);
    EXPECT_TRUE(uit->gecontroleerd);
    EXPECT_FALSE(fs::exists(werk / "x" / VULMAP));
    EXPECT_EQ(afdruk(werk / "x"), voor);
    ASSERT_GE(meldingen.size(), 2u);
    EXPECT_EQ(meldingen.back(), (VrijVoortgang{3, 3, "opruimen", 0, 0}));
    EXPECT_EQ(meldingen[meldingen.size() - 2], (VrijVoortgang{3, 3, "controleren", 0, uit->bytes}));
}

TEST_F(VrijeRuimte, OudeInhoudIsWegOpExt4) {
    // A deleted file's blocks: after the wipe they hold the last pass, not the old bytes.
    std::vector<uint8_t> geheim;
    for (int i = 0; i < 4 * 1048576 / 16; ++i)
        for (char c : std::string("GEHEIM-NORVI-123")) geheim.push_back(static_cast<uint8_t>(c));
    hulp::schrijf_bestand(werk / "y" / "geheim.bin", geheim);
    hulp::schrijf_bestand(werk / "y" / "blijft.txt", std::vector<uint8_t>(5000, 0x42));
    sync();
    fs::remove(werk / "y" / "geheim.bin");
    sync();
    auto voor = afdruk(werk / "y");
    auto uit = wis('Y', 3);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_GT(uit->bytes, 20u * 1048576);
    EXPECT_EQ(afdruk(werk / "y"), voor);
    EXPECT_FALSE(fs::exists(werk / "y" / VULMAP));
    ASSERT_EQ(hulp::voer_uit({"umount", (werk / "y").string()}).status, 0);
    ext4_gekoppeld = false;
    auto beeld = hulp::lees_bestand(werk / "ext4.img");
    std::string teken = "GEHEIM-NORVI-123";
    auto gevonden = std::search(beeld.begin(), beeld.end(), teken.begin(), teken.end());
    EXPECT_EQ(gevonden, beeld.end()) << "oude inhoud gevonden op byte " << (gevonden - beeld.begin());
}

TEST_F(VrijeRuimte, LimietNulEnKleineLetter) {
    auto uit = wis('x', 0, 0);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(*uit, (VrijVerslag{0, 0, 50, 1, true, false}));
    EXPECT_FALSE(fs::exists(werk / "x" / VULMAP));

    auto acht = wis('x', 9, 8 * 1048576);
    ASSERT_TRUE(acht) << acht.error();
    EXPECT_EQ(*acht, (VrijVerslag{8 * 1048576, 1, 50, 7, true, false}));
}

TEST_F(VrijeRuimte, GestoptVoorHetVullen) {
    hulp::schrijf_bestand(werk / "x" / "blijft.txt", std::vector<uint8_t>(10, 1));
    stop = true;
    auto uit = wis('X', 3);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(*uit, (VrijVerslag{0, 0, 0, 3, false, true}));
    EXPECT_EQ(meldingen, (std::vector<VrijVoortgang>{{3, 3, "opruimen", 0, 0}}));
    EXPECT_FALSE(fs::exists(werk / "x" / VULMAP));
    EXPECT_TRUE(fs::exists(werk / "x" / "blijft.txt"));
}

TEST_F(VrijeRuimte, MisluktControleRuimtTochOp) {
    // Something changes a filler file between writing and reading back: the run fails, and still
    // leaves nothing behind.
    auto uit = wis('x', 1, 4 * 1048576, [&](const VrijVoortgang& v) {
        if (v.fase != "controleren") return;
        std::fstream f(werk / "x" / VULMAP / "000000.bin", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(12345);
        f.put('!');
    });
    ASSERT_FALSE(uit);
    EXPECT_EQ(uit.error(),
              "Controle mislukt: de schijf gaf andere gegevens terug dan geschreven. Bestand NIET verwijderd. (vrije ruimte)");
    EXPECT_EQ(meldingen.back().fase, "opruimen");
    EXPECT_FALSE(fs::exists(werk / "x" / VULMAP));
}

TEST_F(VrijeRuimte, VoorgangerWordtOpgeruimdMaarNooitViaEenLink) {
    // A folder left by an interrupted run: our fillers go, and the run makes it anew.
    fs::create_directory(werk / "x" / VULMAP);
    hulp::schrijf_bestand(werk / "x" / VULMAP / "000000.bin", std::vector<uint8_t>(100, 1));
    hulp::schrijf_bestand(werk / "x" / VULMAP / "k00003.bin", std::vector<uint8_t>(100, 1));
    auto uit = wis('x', 1, 1048576);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(uit->bytes, 1048576u);
    EXPECT_FALSE(fs::exists(werk / "x" / VULMAP));

    // A link in its place is not ours: neither it nor what it leads to is touched, and the run falls
    // back to the local application-data folder, here on another drive. Even as root that is not a
    // question of rights: the answer says what is in the way. So for a folder holding links named
    // as our fillers, and for a plain file of that name.
    fs::create_directories(werk / "z" / "elders");
    hulp::schrijf_bestand(werk / "z" / "elders" / "000000.bin", std::vector<uint8_t>(100, 7));
    fs::create_directory_symlink(werk / "z" / "elders", werk / "x" / VULMAP);
    setenv("XDG_DATA_HOME", (werk / "z" / "data").c_str(), 1);
    auto geweigerd = wis('x', 1, 1048576);
    ASSERT_FALSE(geweigerd);
    EXPECT_EQ(geweigerd.error(), "Op deze schijf staat al een link met de naam Norvi-vrije-ruimte.tmp; NorviSalv laat "
                                 "die staan. Haal die zelf weg en probeer opnieuw.");
    EXPECT_TRUE(meldingen.empty());
    EXPECT_TRUE(fs::is_symlink(werk / "x" / VULMAP));
    EXPECT_EQ(hulp::lees_bestand(werk / "z" / "elders" / "000000.bin"), std::vector<uint8_t>(100, 7));
    fs::remove(werk / "x" / VULMAP);
    fs::create_directory(werk / "x" / VULMAP);
    fs::create_symlink(werk / "z" / "elders" / "000000.bin", werk / "x" / VULMAP / "000000.bin");
    auto met_links = wis('x', 1, 1048576);
    ASSERT_FALSE(met_links);
    EXPECT_EQ(met_links.error(), "Op deze schijf staat al een map met inhoud die niet van NorviSalv is met de naam "
                                 "Norvi-vrije-ruimte.tmp; NorviSalv laat die staan. Haal die zelf weg en probeer opnieuw.");
    EXPECT_TRUE(fs::is_symlink(werk / "x" / VULMAP / "000000.bin"));
    EXPECT_EQ(hulp::lees_bestand(werk / "z" / "elders" / "000000.bin"), std::vector<uint8_t>(100, 7));
    // A filler's name that is a second name of a file on the drive: that file is neither emptied nor
    // robbed of the name.
    fs::remove_all(werk / "x" / VULMAP);
    fs::create_directory(werk / "x" / VULMAP);
    hulp::schrijf_bestand(werk / "x" / "eigen.txt", std::vector<uint8_t>(100, 9));
    fs::create_hard_link(werk / "x" / "eigen.txt", werk / "x" / VULMAP / "000000.bin");
    auto met_harde = wis('x', 1, 1048576);
    ASSERT_FALSE(met_harde);
    EXPECT_EQ(met_harde.error(), met_links.error());
    EXPECT_EQ(hulp::lees_bestand(werk / "x" / "eigen.txt"), std::vector<uint8_t>(100, 9));
    EXPECT_EQ(fs::hard_link_count(werk / "x" / "eigen.txt"), 2u);
    fs::remove_all(werk / "x" / VULMAP);
    hulp::schrijf_bestand(werk / "x" / VULMAP, std::vector<uint8_t>(10, 1));
    auto bestand = wis('x', 1, 1048576);
    ASSERT_FALSE(bestand);
    EXPECT_NE(bestand.error().find("staat al een bestand met de naam"), std::string::npos) << bestand.error();
    EXPECT_EQ(fs::file_size(werk / "x" / VULMAP), 10u);
    fs::remove(werk / "x" / VULMAP);
    fs::create_directory_symlink(werk / "z" / "elders", werk / "x" / VULMAP);

    // With the application-data folder on the same drive, the run goes there and removes its folder.
    setenv("XDG_DATA_HOME", (werk / "x" / "data").c_str(), 1);
    auto daar = wis('x', 1, 1048576);
    ASSERT_TRUE(daar) << daar.error();
    EXPECT_EQ(daar->bytes, 1048576u);
    EXPECT_TRUE(fs::is_directory(werk / "x" / "data" / "NorviSalv"));
    EXPECT_FALSE(fs::exists(werk / "x" / "data" / "NorviSalv" / VULMAP));
}

TEST_F(VrijeRuimte, OnbekendeLetter) {
    auto uit = wis('Q', 1);
    ASSERT_FALSE(uit);
    EXPECT_EQ(uit.error(), "Schijf niet gevonden.");
    EXPECT_TRUE(meldingen.empty());
}

TEST_F(VrijeRuimte, NvcliVrij) {
    auto nvcli = hulp::bouwmap() / "src" / "bin" / "nvcli" / "nvcli";
    auto uit = hulp::voer_uit({nvcli.string(), "vrij", "x", "+1", "8"}, {"NORVI_SCHIJVEN=" + (werk / "kaart").string()});
    EXPECT_EQ(uit.status, 0) << uit.fout;
    EXPECT_EQ(uit.uit.rfind("Ok(VrijVerslag { bytes: 8388608, bestanden: 1, klein: 50, passen: 1, gecontroleerd: true, "
                            "gestopt: false }) in ",
                            0),
              0u)
        << uit.uit;
    EXPECT_NE(uit.fout.find("VrijVoortgang { pas: 1, passen: 1, fase: \"controleren\", bytes: 0, totaal: 8388608 }\n"),
              std::string::npos)
        << uit.fout;
    EXPECT_NE(uit.fout.find("VrijVoortgang { pas: 1, passen: 1, fase: \"opruimen\", bytes: 0, totaal: 0 }\n"),
              std::string::npos);

    auto fout = hulp::voer_uit({nvcli.string(), "vrij", "x", "1", "-5"}, {"NORVI_SCHIJVEN=" + (werk / "kaart").string()});
    EXPECT_EQ(fout.status, 101);
    auto onbekend = hulp::voer_uit({nvcli.string(), "vrij", "q", "1", "1"}, {"NORVI_SCHIJVEN=" + (werk / "kaart").string()});
    EXPECT_EQ(onbekend.uit.rfind("Err(\"Schijf niet gevonden.\") in ", 0), 0u) << onbekend.uit;
}

TEST_F(VrijeRuimte, NvcliOnderbrokenRuimtOp) {
    // Ctrl-C or SIGTERM in the middle of a run: the wipe stops at its next check point, removes its
    // fillers and the program ends normally with the stopped report. A limit of 2^44 MB or more is no
    // limit.
    fs::create_directories(werk / "g");
    ASSERT_EQ(mount("tmpfs", (werk / "g").c_str(), "tmpfs", 0, "size=384m"), 0);
    fs::create_directory_symlink(werk / "g", werk / "kaart" / "g:");
    auto nvcli = (hulp::bouwmap() / "src" / "bin" / "nvcli" / "nvcli").string();
    const std::string uit_pad = (werk / "uit.txt").string(), fout_pad = (werk / "fout.txt").string();
    for (int signaal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signaal);
        posix_spawn_file_actions_t acties;
        posix_spawn_file_actions_init(&acties);
        posix_spawn_file_actions_addopen(&acties, 1, uit_pad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&acties, 2, fout_pad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> argv{nvcli, "vrij", "g", "7", "17592186044416"};
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, nvcli.c_str(), &acties, nullptr, args.data(), environ), 0);
        posix_spawn_file_actions_destroy(&acties);
        // The first report comes after 300 ms of work: the run is then well under way.
        std::string fout;
        for (int i = 0; i < 600 && fout.find("VrijVoortgang") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto bytes = hulp::lees_bestand(fout_pad);
            fout.assign(bytes.begin(), bytes.end());
        }
        kill(pid, signaal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        auto uit_bytes = hulp::lees_bestand(uit_pad);
        std::string uit(uit_bytes.begin(), uit_bytes.end());
        bool over = fs::exists(werk / "g" / VULMAP);
        fs::remove_all(werk / "g" / VULMAP);
        ASSERT_TRUE(WIFEXITED(status)) << "signaal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The first report's total is what the fill wrote (or could write): far more than a wrapped limit.
        auto totaal = fout.find("totaal: ");
        ASSERT_NE(totaal, std::string::npos) << fout;
        EXPECT_GT(std::stoull(fout.substr(totaal + 8)), 100u * 1048576) << fout;
        EXPECT_EQ(uit.rfind("Ok(VrijVerslag { bytes: 0, bestanden: 0, klein: ", 0), 0u) << uit;
        EXPECT_NE(uit.find("passen: 7, gecontroleerd: false, gestopt: true }) in "), std::string::npos) << uit;
        EXPECT_FALSE(over) << "vulbestanden achtergelaten";
    }
    umount2((werk / "g").c_str(), MNT_DETACH);
}

TEST_F(VrijeRuimte, KleineResidenteRestenOpNtfs3g) {
    // Deleted files small enough to live inside their file records, on a volume made by mkntfs and
    // mounted through ntfs-3g. After a full fill ntfs-3g makes no new file at all, so the small files
    // must be made while there is room: then they take those records and every marker is gone.
    if (!hulp::heeft_programma("ntfs-3g")) GTEST_SKIP() << "ntfs-3g ontbreekt";
    fs::path beeld = werk / "ntfs.img";
    { std::ofstream(beeld).close(); }
    fs::resize_file(beeld, 16 * 1048576);
    ASSERT_EQ(hulp::voer_uit({"/usr/sbin/mkntfs", "-F", "-q", "-f", beeld.string()}).status, 0);
    fs::create_directories(werk / "n");
    auto koppel = [&] { ASSERT_EQ(hulp::voer_uit({"ntfs-3g", beeld.string(), (werk / "n").string()}).status, 0); };
    koppel();
    for (int i = 1; i <= 6; ++i) {
        std::string tekst;
        while (tekst.size() < static_cast<size_t>(i) * 80) tekst += "GEHEIM-KLEIN-" + std::to_string(i) + "-";
        hulp::schrijf_tekst(werk / "n" / ("geheim" + std::to_string(i) + ".txt"), tekst.substr(0, i * 80));
    }
    hulp::voer_uit({"umount", (werk / "n").string()});
    koppel();
    for (int i = 1; i <= 6; ++i) fs::remove(werk / "n" / ("geheim" + std::to_string(i) + ".txt"));
    hulp::voer_uit({"umount", (werk / "n").string()});
    auto markers = [&] {
        auto data = hulp::lees_bestand(beeld);
        std::string inhoud(data.begin(), data.end());
        std::vector<int> over;
        for (int i = 1; i <= 6; ++i)
            if (inhoud.find("GEHEIM-KLEIN-" + std::to_string(i)) != std::string::npos) over.push_back(i);
        return over;
    };
    ASSERT_EQ(markers(), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "de resten staan in de bestandstabel";
    koppel();
    fs::create_directory_symlink(werk / "n", werk / "kaart" / "n:");
    auto uit = wis('n', 1);
    hulp::voer_uit({"umount", (werk / "n").string()});
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_EQ(uit->klein, KLEIN_MAX_CONSOLE);
    EXPECT_GT(uit->bytes, 12u * 1048576) << "de schijf is vol geschreven";
    EXPECT_EQ(markers(), std::vector<int>{});
}
