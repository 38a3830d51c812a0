// Overwriting in place, reading back, destroying files and folders, and the protected-path rules.
#include "kern/veilig.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "hulp/hulp.hpp"

namespace fs = std::filesystem;
using namespace kern;

namespace {

// The tests compare these messages in full, so a change of wording in the code under test has to
// be made here as well.
constexpr const char* IN_GEBRUIK = "In gebruik door een ander programma; sluit het en probeer opnieuw.";
constexpr const char* ANDERE_GEGEVENS =
    "Controle mislukt: de schijf gaf andere gegevens terug dan geschreven. Bestand NIET verwijderd.";

std::vector<uint8_t> bytes(size_t n, uint8_t waarde) { return std::vector<uint8_t>(n, waarde); }

// Builds the expected content of one unit: pass p (from 0) of passen, for a seed and a unit
// number. Most tests below use it as the reference for what should be on disk.
std::vector<uint8_t> patroon(size_t n, uint32_t p, uint32_t passen, uint64_t zaad, uint64_t eenheid) {
    std::vector<uint8_t> uit(n);
    vul_patroon(uit, p, passen, zaad, eenheid);
    return uit;
}

// Another process holding an exclusive lock on a file, as another program holding it open with
// sharing denied.
struct Houder {
    // The pipe is a handshake: the child writes one byte only after flock has returned, and the
    // parent waits for that byte. Once the constructor is done the lock is therefore held, without
    // any sleeping or guessing. The child opens the file itself, after the fork, so the parent has
    // no descriptor that shares the lock.
    explicit Houder(const fs::path& pad) {
        int pijp[2];
        if (pipe(pijp) != 0) return;
        pid = fork();
        if (pid == 0) {
            int fd = open(pad.c_str(), O_RDONLY);
            flock(fd, LOCK_EX);
            char c = 'k';
            (void)!write(pijp[1], &c, 1);
            // The child must not return into the test program, or it would run the remaining tests
            // a second time. It sleeps here until the destructor kills it.
            for (;;) pause();
        }
        char c;
        (void)!read(pijp[0], &c, 1);
        close(pijp[0]);
        close(pijp[1]);
    }
    // Waiting for the killed child matters: its descriptor, and with it the lock, is gone by the
    // time waitpid returns, so code after the block can use the file at once.
    ~Houder() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Stays -1 when the pipe could not be made; the destructor then has nobody to kill.
    pid_t pid = -1;
};

// Sets environment variables for one case and restores them afterwards.
struct Omgeving {
    // A nullptr value unsets the variable. The old value is copied into a string before setenv
    // runs, because the pointer from getenv need not survive a change; nullopt records "was not
    // set", which differs from an empty value.
    Omgeving(std::initializer_list<std::pair<const char*, const char*>> waarden) {
        for (auto [naam, waarde] : waarden) {
            const char* oud = std::getenv(naam);
            oude.emplace_back(naam, oud ? std::optional<std::string>(oud) : std::nullopt);
            if (waarde) setenv(naam, waarde, 1);
            else unsetenv(naam);
        }
    }
    // Restores in the order of the list, so a name should be given once: a second entry would have
    // saved the temporary value of the first, and would win here.
    ~Omgeving() {
        for (auto& [naam, waarde] : oude) {
            if (waarde) setenv(naam.c_str(), waarde->c_str(), 1);
            else unsetenv(naam.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> oude;
};

// A folder inside a system folder (/var), made for the test and removed after it: what no destroy may
// reach, whatever road the path takes.
struct BeschermdeMap {
    // mkdtemp fills in the X's in place, so the template has to be a writable array and not a
    // pointer to a literal. On failure pad stays empty, which the tests check before they use the
    // folder.
    BeschermdeMap() {
        char sjabloon[] = "/var/tmp/norvi-beschermd-XXXXXX";
        if (mkdtemp(sjabloon) != nullptr) pad = sjabloon;
    }
    // The error_code form keeps a failed removal from throwing out of the destructor. The empty
    // check skips the removal when no folder was made.
    ~BeschermdeMap() {
        std::error_code fout;
        if (!pad.empty()) fs::remove_all(pad, fout);
    }
    fs::path operator/(const std::string& naam) const { return pad / naam; }
    fs::path pad;
};

// The working folder for one case.
struct Werkmap {
    // oud is initialised before the body changes folder, so it holds the previous one. Declare a
    // Werkmap after the temporary folder it enters: locals are destroyed in reverse, and the
    // process then leaves the folder before that is removed.
    explicit Werkmap(const fs::path& pad) : oud(fs::current_path()) { fs::current_path(pad); }
    ~Werkmap() { fs::current_path(oud); }
    fs::path oud;
};

// A bind mount for one case, taken away before the folders around it. A real system folder is only
// ever shown read-only, so that no fault here or in the code under test can empty it.
struct BindKoppeling {
    // Read-only takes two calls, because Linux ignores MS_RDONLY on the call that makes a bind
    // mount; a remount of that bind has to add it.
    BindKoppeling(const fs::path& van, const fs::path& naar, bool alleen_lezen = false) : punt(naar) {
        gelukt = mount(van.c_str(), naar.c_str(), nullptr, MS_BIND, nullptr) == 0;
        if (gelukt && alleen_lezen &&
            mount(nullptr, naar.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            // If the remount fails, the mount is still writable. It is taken away again and
            // reported as not made, so a test never goes on with a writable view of a system
            // folder.
            umount2(naar.c_str(), MNT_DETACH);
            gelukt = false;
        }
    }
    // MNT_DETACH takes the mount out of the tree even when something still has a file open in it,
    // so that the clean-up of the folder around it does not meet it.
    ~BindKoppeling() {
        if (gelukt) umount2(punt.c_str(), MNT_DETACH);
    }
    fs::path punt;
    // Tests assert on this before they destroy anything: without the mount they would be looking
    // at the plain folder underneath.
    bool gelukt = false;
};

const std::string SYSTEEM = "Systeembestanden van Windows of programma's worden niet vernietigd.";
const std::string SCHIJF =
    "Een hele schijf kan je hier niet vernietigen; gebruik \"Vrije ruimte wissen\" of formatteer de schijf.";
const std::string GEBRUIKER = "Een volledige gebruikersmap kan je niet in één keer vernietigen; kies de mappen erin.";

}  // namespace

// Worked for the first byte: unit 0 with seed 0 starts at 0x9E3779B97F4A7C15, which is odd
// already. One round of the three shifts gives 0xDC1B77AE0BF34DAD, and its bits 24..31 are 0x0b.
// The bytes are fixed here because the check after writing regenerates them; both sides changing
// together would go unnoticed otherwise.
TEST(Patroon, GeneratorGeeftDeBekendeBytes) {
    // Start state (i + 1) * golden ratio ^ seed | 1, xorshift64 13/7/17, bits 24..31 of each new state.
    EXPECT_EQ(patroon(8, 1, 2, 0, 0), (std::vector<uint8_t>{0x0b, 0x02, 0xe5, 0x36, 0xa1, 0x4e, 0xd6, 0x1a}));
    // The last pass of three is a generated one as well. Unit 5 multiplies by 6 before the seed is
    // mixed in.
    EXPECT_EQ(patroon(8, 2, 3, 0x0123456789ABCDEFULL, 5),
              (std::vector<uint8_t>{0xba, 0xc8, 0xb0, 0xb9, 0x0a, 0x75, 0xf9, 0x70}));
    // A shorter unit is the start of the same sequence.
    EXPECT_EQ(patroon(3, 1, 2, 0, 0), (std::vector<uint8_t>{0x0b, 0x02, 0xe5}));
}

// Even passes give 0x00, odd ones 0xFF, and the last one generated bytes, except that a single
// pass is plain zeros. With three passes: p = 0 gives 00, p = 1 gives FF, p = 2 is generated.
TEST(Patroon, PassenWisselenNulEnEenMetGegenereerdAanHetEind) {
    struct Geval {
        uint32_t passen;
        std::vector<int> verwacht;  // 0x00, 0xFF, or -1 for generated
    };
    for (const auto& g : std::vector<Geval>{{1, {0}}, {3, {0, 0xFF, -1}}, {7, {0, 0xFF, 0, 0xFF, 0, 0xFF, -1}}}) {
        for (uint32_t p = 0; p < g.passen; ++p) {
            // A generated pass depends on seed and unit but not on the pass numbers, which is why
            // pass 1 of 2 can serve as the reference for pass 2 of 3 and pass 6 of 7.
            auto uit = patroon(64, p, g.passen, 42, 3);
            if (g.verwacht[p] >= 0) EXPECT_EQ(uit, bytes(64, static_cast<uint8_t>(g.verwacht[p]))) << g.passen << "/" << p;
            else EXPECT_EQ(uit, patroon(64, 1, 2, 42, 3)) << g.passen << "/" << p;
        }
    }
    EXPECT_NE(patroon(64, 1, 2, 42, 3), patroon(64, 1, 2, 42, 4));
    // Seed 44 and not 43: the start state has its lowest bit forced to 1, so 42 and 43, which
    // differ in that bit alone, give the same bytes.
    EXPECT_NE(patroon(64, 1, 2, 42, 3), patroon(64, 1, 2, 44, 3));
}

// Each state follows from the one before it, so a fast path that works on several stretches at
// once must start each of them at exactly the state the plain chain has there. The lengths include
// whole mebibytes, an uneven tail and one byte over 65536.
TEST(Patroon, LangeEenhedenGelijkAanDeEnkeleKeten) {
    // The plain chain, byte by byte, against whatever the fast path does for long units.
    for (size_t lengte : {size_t{1048576}, size_t{1048576 + 65536 * 3 + 5}, size_t{2 * 1048576}, size_t{65537}}) {
        std::vector<uint8_t> snel(lengte);
        vul_patroon(snel, 2, 3, 0xDEADBEEF12345678ULL, 11);
        // The start state for unit 11, hence the factor 11 + 1. It is written out here instead of
        // taken from the code under test, so that the two stay independent.
        uint64_t x = ((11 + 1) * 0x9E3779B97F4A7C15ULL) ^ 0xDEADBEEF12345678ULL;
        x |= 1;
        // The length itself stands for "no difference". The loop stops at the first byte that
        // differs, and a failure then prints where the chains part.
        size_t verschil = lengte;
        for (size_t i = 0; i < lengte && verschil == lengte; ++i) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            if (snel[i] != static_cast<uint8_t>(x >> 24)) verschil = i;
        }
        EXPECT_EQ(verschil, lengte) << "lengte " << lengte;
    }
}

// The seed feeds the generated pass; with a repeated seed two files would get the same bytes, unit
// by unit.
TEST(Patroon, NieuwZaadVerschiltPerAanroep) { EXPECT_NE(nieuw_zaad(), nieuw_zaad()); }

TEST(Controleer, RegenereertElkStukVanMegabyteApart) {
    hulp::TijdelijkeMap map;
    // 3 MiB and a bit: units 0..3 generated on their own and laid end to end.
    std::vector<uint8_t> inhoud;
    // The unit number restarts the generator, so the file is four sequences one after another and
    // not one long one. Pass 2 of 3 is used because the last pass is what remains on disk. The
    // size is 3 * 1048576 + 1000 = 3146728 bytes.
    for (uint64_t i = 0; i < 4; ++i) {
        auto stuk = patroon(i < 3 ? PATROON_EENHEID : 1000, 2, 3, 777, i);
        inhoud.insert(inhoud.end(), stuk.begin(), stuk.end());
    }
    hulp::schrijf_bestand(map / "f", inhoud);
    // controleer gets no expected bytes: from size, number of passes and seed it works out what
    // the last pass must have left.
    auto goed = controleer(map / "f", inhoud.size(), 3, 777);
    ASSERT_TRUE(goed) << goed.error();
    // The boolean tells how the check was made, not whether it passed: true means the data was
    // read past the cache. Wrong data comes back as an error.
    EXPECT_TRUE(*goed) << "op ext4 moet de controle langs de cache gaan";

    EXPECT_EQ(controleer(map / "f", inhoud.size(), 3, 778).error(), ANDERE_GEGEVENS);
    // One changed byte anywhere in a chunk, also late in its second half, is found.
    for (size_t plek : {size_t{700000}, size_t{2 * 1048576 - 1}, inhoud.size() - 1}) {
        auto anders = inhoud;
        // Flips a single bit. The places are inside the first unit, on the last byte of the second
        // and on the last byte of the short tail, so a chunk compared only in part would show up.
        anders[plek] ^= 1;
        hulp::schrijf_bestand(map / "g", anders);
        auto uit = controleer(map / "g", anders.size(), 3, 777);
        ASSERT_FALSE(uit) << plek;
        EXPECT_EQ(uit.error(), ANDERE_GEGEVENS);
    }
    // Asking for one byte more than the file holds ends in a short read, which counts as other
    // data and not as success.
    EXPECT_EQ(controleer(map / "f", inhoud.size() + 1, 3, 777).error(), ANDERE_GEGEVENS) << "te kort";
    // A failure to open has its own message, so it cannot be mistaken for a mismatch on the disk.
    auto weg = controleer(map / "weg", 10, 1, 0);
    ASSERT_FALSE(weg);
    EXPECT_EQ(weg.error(), "Controle: openen mislukt (No such file or directory (os error 2))");
}

TEST(Controleer, ValtTerugOpDeCacheAlsUitsluitenNietLukt) {
    // Another holder keeps the first, exclusive and unbuffered open out: the second, shared open still
    // checks, and says it went through the cache.
    hulp::TijdelijkeMap map;
    hulp::schrijf_bestand(map / "f", bytes(5000, 0));
    Houder houder(map / "f");
    // One pass leaves zeros, so the 5000 zero bytes match whatever seed is given.
    auto uit = controleer(map / "f", 5000, 1, 9);
    ASSERT_TRUE(uit) << uit.error();
    EXPECT_FALSE(*uit);
}

// The write runs to the end of the last cluster, so what lay behind the end of the file there is
// covered too. 100 bytes become 4096; 1048577 is one byte past 256 clusters and becomes 257 * 4096
// = 1052672; an exact 4096 does not grow, and an empty file stays empty.
TEST(Overschrijf, RondtAfOpClustersEnLaatNullenNaBijEenPas) {
    hulp::TijdelijkeMap map;
    struct Geval {
        size_t grootte;
        uint64_t verwacht;
    };
    for (auto g : {Geval{100, 4096}, Geval{0, 0}, Geval{4096, 4096}, Geval{1048577, 1052672}}) {
        fs::path pad = map / ("f" + std::to_string(g.grootte));
        hulp::schrijf_bestand(pad, bytes(g.grootte, 0x5A));
        auto uit = overschrijf(pad, 1, 4096);
        ASSERT_TRUE(uit) << uit.error();
        EXPECT_EQ(uit->bytes, g.verwacht);
        EXPECT_TRUE(uit->rechtstreeks);
        // The file keeps the rounded length after overwriting. The comparison therefore covers the
        // tail as well as the old content.
        EXPECT_EQ(hulp::lees_bestand(pad), bytes(g.verwacht, 0)) << g.grootte;
    }
}

TEST(Overschrijf, DriePassenLatenGegenereerdeBytesAchter) {
    hulp::TijdelijkeMap map;
    hulp::schrijf_bestand(map / "f", bytes(10000, 0x5A));
    auto uit = overschrijf(map / "f", 3, 4096);
    ASSERT_TRUE(uit) << uit.error();
    auto inhoud = hulp::lees_bestand(map / "f");
    // 10000 bytes take three clusters of 4096.
    ASSERT_EQ(inhoud.size(), 12288u);
    EXPECT_NE(inhoud, bytes(12288, 0));
    EXPECT_NE(inhoud, bytes(12288, 0xFF));
    // Generated bytes can be 0x5A by chance, about 12288 / 256 = 48 times, so the bound is not
    // zero. Old content left in place would count up to 10000.
    EXPECT_EQ(std::count(inhoud.begin(), inhoud.end(), 0x5A) < 200, true) << "de oude inhoud is weg";
}

TEST(Overschrijf, WeigertWatNietGewoonOfInGebruikIs) {
    hulp::TijdelijkeMap map;
    hulp::schrijf_bestand(map / "bezet", bytes(100, 0x11));
    {
        // The inner block limits the lock to this one call; the file is read back after the holder
        // is gone.
        Houder houder(map / "bezet");
        auto uit = overschrijf(map / "bezet", 3, 4096);
        ASSERT_FALSE(uit);
        EXPECT_EQ(uit.error(), IN_GEBRUIK);
    }
    // Still 100 bytes long: the refusal comes before the file is lengthened to a whole cluster.
    EXPECT_EQ(hulp::lees_bestand(map / "bezet"), bytes(100, 0x11));

    // A FIFO without a reader would block an ordinary open for writing.
    ASSERT_EQ(mkfifo((map / "fifo").c_str(), 0600), 0);
    auto fifo = overschrijf(map / "fifo", 1, 4096);
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.error(), "Geen gewoon bestand: alleen gewone bestanden worden overschreven.");

    // A link is never followed: its target stays as it is.
    hulp::schrijf_bestand(map / "doel", bytes(100, 0x22));
    fs::create_symlink(map / "doel", map / "link");
    // Just the refusal is checked here; what counts is the untouched target on the next line.
    EXPECT_FALSE(overschrijf(map / "link", 1, 4096));
    EXPECT_EQ(hulp::lees_bestand(map / "doel"), bytes(100, 0x22));

    // A missing file gives the bare system error, without the prefix that controleer puts before
    // it.
    auto weg = overschrijf(map / "weg", 1, 4096);
    EXPECT_EQ(weg.error(), "No such file or directory (os error 2)");
}

// The new name has as many characters as the old one, all zeros, or all ones when the zeros are
// taken; the new path is returned. "foto.jpg" has 8 characters and becomes "00000000".
TEST(HernoemWillekeurig, NullenDanEnenEnNooitEenWortel) {
    hulp::TijdelijkeMap map;
    hulp::schrijf_bestand(map / "foto.jpg", {1});
    EXPECT_EQ(hernoem_willekeurig(map / "foto.jpg"), (map / "00000000").string());
    // Also 8 characters long, while "00000000" still exists from the step before. The existing
    // file must not be replaced, so the ones are used.
    hulp::schrijf_bestand(map / "kast.jpg", {2});
    EXPECT_EQ(hernoem_willekeurig(map / "kast.jpg"), (map / "11111111").string()) << "nullen al bezet";
    // 230 characters are cut to 200, so a long name does get shorter.
    std::string lang(230, 'x');
    hulp::schrijf_bestand(map / lang, {3});
    EXPECT_EQ(hernoem_willekeurig(map / lang), (map / std::string(200, '0')).string());
    // Three characters but five bytes in UTF-8; the result is three zeros.
    fs::create_directory(map / "één");
    EXPECT_EQ(hernoem_willekeurig(map / "één"), (map / "000").string()) << "tekens, geen bytes";
    // A root has no name to replace and comes back as given. The same holds when the rename fails,
    // as for the missing file below: the caller gets a path that is still the right one.
    EXPECT_EQ(hernoem_willekeurig("/"), "/");
    EXPECT_EQ(hernoem_willekeurig(map / "bestaat-niet"), (map / "bestaat-niet").string());
}

// One tree with the cases that can meet in practice: a read-only file, an empty folder, a link
// leading out, and deep down a file that is in use. The held file must stop its own removal and
// that of the folders above it, and nothing else.
TEST(Vernietig, BoomMetAlleenLezenLinkBezetEnLegeMap) {
    hulp::TijdelijkeMap map;
    fs::path boom = map / "boom";
    fs::create_directories(boom / "diep" / "dieper");
    fs::create_directories(boom / "leeg");
    fs::create_directories(map / "buiten");
    hulp::schrijf_bestand(map / "buiten" / "blijft.txt", bytes(50, 7));
    hulp::schrijf_bestand(boom / "alleen-lezen.txt", bytes(100, 1));
    fs::permissions(boom / "alleen-lezen.txt", fs::perms::owner_read);
    hulp::schrijf_bestand(boom / "diep" / "gewoon.bin", bytes(5000, 2));
    hulp::schrijf_bestand(boom / "diep" / "dieper" / "bezet.txt", bytes(10, 3));
    fs::create_directory_symlink(map / "buiten", boom / "link-naar-buiten");

    WisVerslag verslag;
    std::vector<std::string> gemeld;
    // Declared outside the block so that the lock is released before the checks read the held
    // file.
    bool weg;
    {
        Houder houder(boom / "diep" / "dieper" / "bezet.txt");
        weg = vernietig_een(boom, 3, verslag, [&](const std::string& p) { gemeld.push_back(p); });
    }
    EXPECT_FALSE(weg);
    // The link counts as one destroyed item but adds no bytes. Those come from the two files: 100
    // rounds up to 4096 and 5000 to 8192. Folders are not counted, not even the removed empty one.
    EXPECT_EQ(verslag.gewist, 3u) << "alleen-lezen, gewoon en de link";
    EXPECT_EQ(verslag.bytes, 4096u + 8192u);
    EXPECT_EQ(verslag.gecontroleerd, 3u);
    ASSERT_EQ(verslag.overgeslagen.size(), 1u) << "de mappen erboven krijgen geen eigen regel";
    // The path is the original one. A file is refused before it is renamed, so the user finds it
    // under the name in the report.
    EXPECT_EQ(verslag.overgeslagen[0].first, (boom / "diep" / "dieper" / "bezet.txt").string());
    EXPECT_EQ(verslag.overgeslagen[0].second, IN_GEBRUIK);

    EXPECT_EQ(hulp::lees_bestand(map / "buiten" / "blijft.txt"), bytes(50, 7)) << "het doel van de link blijft";
    EXPECT_TRUE(fs::exists(boom / "diep" / "dieper" / "bezet.txt"));
    EXPECT_EQ(hulp::lees_bestand(boom / "diep" / "dieper" / "bezet.txt"), bytes(10, 3));
    EXPECT_FALSE(fs::exists(boom / "leeg"));
    EXPECT_FALSE(fs::exists(boom / "alleen-lezen.txt"));
    EXPECT_FALSE(fs::exists(boom / "diep" / "gewoon.bin"));
    // Nothing renamed is left behind: only the folders on the way to the held file remain.
    std::vector<std::string> over;
    for (auto& e : fs::recursive_directory_iterator(boom)) over.push_back(fs::relative(e.path(), boom).string());
    std::sort(over.begin(), over.end());
    EXPECT_EQ(over, (std::vector<std::string>{"diep", "diep/dieper", "diep/dieper/bezet.txt"}));
    EXPECT_EQ(gemeld.front(), boom.string());
    // Progress is reported for every entry, also for folders and for the file that is skipped:
    // boom, its four entries, then gewoon.bin, dieper and bezet.txt make 8. The chosen folder
    // itself comes first.
    EXPECT_EQ(gemeld.size(), 8u);
}

TEST(Vernietig, SparseBestandBlijftOnaangeroerd) {
    hulp::TijdelijkeMap map;
    fs::path pad = map / "gat.bin";
    { std::ofstream(pad) << "begin"; }
    // Lengthening the file leaves a hole: 5 bytes were written and the rest of the 64 MiB has no
    // blocks. Overwriting would make the system allocate new ones, so the file is refused and
    // keeps its size.
    fs::resize_file(pad, 64 * 1048576);
    auto uit = vernietig_bestand(pad, 1);
    ASSERT_FALSE(uit);
    EXPECT_EQ(uit.error(),
              "Sparse bestand: niet alle delen staan op de schijf. Verwijder het gewoon en wis daarna de vrije ruimte.");
    EXPECT_EQ(fs::file_size(pad), 64u * 1048576);
}

TEST(Vernietig, HardeKoppelingBlijftMetAlleNamen) {
    const std::string meer_namen =
        "Bestand met meer namen (harde koppeling): de gegevens zijn ook onder een andere naam bereikbaar en worden niet "
        "overschreven. Verwijder deze naam gewoon, of vernietig het bestand onder zijn laatste naam.";
    // A backup tree of hard links beside the original, as cp -al makes it.
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "origineel");
    hulp::schrijf_bestand(map / "origineel" / "foto.jpg", bytes(5000, 6));
    hulp::schrijf_bestand(map / "origineel" / "eigen.txt", bytes(10, 7));
    // cp -al makes the folders anew but links the files, so both files now have two names.
    // Removing one name of eigen.txt brings that file back to a single one, which gives the test
    // one file of each kind.
    ASSERT_EQ(hulp::voer_uit({"cp", "-al", (map / "origineel").string(), (map / "reserve").string()}).status, 0);
    fs::remove(map / "reserve" / "eigen.txt");

    WisVerslag verslag;
    // False because foto.jpg stays and with it the folder, although eigen.txt was destroyed. Its
    // 10 bytes are reported as one cluster of 4096.
    EXPECT_FALSE(vernietig_een(map / "origineel", 3, verslag, {}));
    EXPECT_EQ(verslag.gewist, 1u) << "alleen het bestand met één naam";
    EXPECT_EQ(verslag.bytes, 4096u);
    ASSERT_EQ(verslag.overgeslagen.size(), 1u);
    EXPECT_EQ(verslag.overgeslagen[0], std::make_pair((map / "origineel" / "foto.jpg").string(), meer_namen));
    EXPECT_EQ(hulp::lees_bestand(map / "origineel" / "foto.jpg"), bytes(5000, 6));
    EXPECT_EQ(hulp::lees_bestand(map / "reserve" / "foto.jpg"), bytes(5000, 6));
    EXPECT_FALSE(fs::exists(map / "origineel" / "eigen.txt"));

    // Its last name is destroyed like any file.
    fs::remove(map / "reserve" / "foto.jpg");
    // The rule looks at the number of names at the moment of the call: with the copy in reserve
    // gone, the same file is accepted.
    auto laatste = vernietig_bestand(map / "origineel" / "foto.jpg", 1);
    ASSERT_TRUE(laatste) << laatste.error();
    EXPECT_FALSE(fs::exists(map / "origineel" / "foto.jpg"));
}

TEST(Vernietig, LinkMetScheidingAchteraanGaatAlleenZelf) {
    // "link/" names, to the kernel, the folder the link leads to; only the link may go.
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "doel" / "sub");
    hulp::schrijf_bestand(map / "doel" / "a.txt", bytes(100, 1));
    hulp::schrijf_bestand(map / "doel" / "sub" / "b.txt", bytes(100, 2));
    // Each round removes one link, so the missing one is made again before the next. is_symlink
    // looks at the link itself; a test for existence would call keten missing whenever link is
    // gone, and making it again would then fail.
    auto maak_links = [&] {
        if (!fs::is_symlink(map / "link")) fs::create_directory_symlink(map / "doel", map / "link");
        if (!fs::is_symlink(map / "keten")) fs::create_symlink(map / "link", map / "keten");
    };
    struct Geval {
        const char* gegeven;
        const char* link;
    };
    for (const auto& g : {Geval{"link/", "link"}, Geval{"link//", "link"}, Geval{"keten/", "keten"}}) {
        maak_links();
        WisVerslag verslag;
        // The path is passed as a string with its separator still at the end, as a user or a file
        // manager may give it.
        EXPECT_TRUE(vernietig_een((map / g.gegeven).string(), 3, verslag, {})) << g.gegeven;
        EXPECT_EQ(verslag.gewist, 1u) << g.gegeven;
        // No bytes and one item: the signature of a link being removed. Following it would have
        // counted both files in doel.
        EXPECT_EQ(verslag.bytes, 0u) << g.gegeven;
        EXPECT_TRUE(verslag.overgeslagen.empty()) << g.gegeven;
        EXPECT_FALSE(fs::is_symlink(map / g.link)) << g.gegeven;
        EXPECT_EQ(hulp::lees_bestand(map / "doel" / "a.txt"), bytes(100, 1)) << g.gegeven;
        EXPECT_EQ(hulp::lees_bestand(map / "doel" / "sub" / "b.txt"), bytes(100, 2)) << g.gegeven;
    }
    maak_links();
    // The call for a single file strips the separator too, and reports success with zero bytes.
    auto link = vernietig_bestand((map / "link/").string(), 1);
    ASSERT_TRUE(link) << link.error();
    EXPECT_EQ(link->bytes, 0u);
    EXPECT_FALSE(fs::is_symlink(map / "link"));
    EXPECT_EQ(hulp::lees_bestand(map / "doel" / "a.txt"), bytes(100, 1));
}

TEST(Vernietig, DaaltNietAfInEenAnderVolume) {
    if (!hulp::is_root()) GTEST_SKIP() << "koppelen vraagt root";
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "boom" / "koppel");
    fs::create_directories(map / "elders");
    hulp::schrijf_bestand(map / "elders" / "blijft.txt", bytes(20, 9));
    // Both folders lie on the same file system, so the device number is equal on either side of
    // this bind mount. Comparing devices would not notice the border; the walk has to recognise
    // the mount itself.
    ASSERT_EQ(mount((map / "elders").c_str(), (map / "boom" / "koppel").c_str(), nullptr, MS_BIND, nullptr), 0);
    WisVerslag verslag;
    bool weg = vernietig_een(map / "boom", 1, verslag, {});
    // Looked at while the mount is still there. The unmount follows before any ASSERT can leave
    // the test, so the mount does not stay behind.
    EXPECT_TRUE(fs::exists(map / "boom" / "koppel" / "blijft.txt"));
    umount2((map / "boom" / "koppel").c_str(), MNT_DETACH);
    EXPECT_FALSE(weg);
    EXPECT_EQ(hulp::lees_bestand(map / "elders" / "blijft.txt"), bytes(20, 9));
    ASSERT_EQ(verslag.overgeslagen.size(), 1u);
    // The mount point is reported and not the file behind it: the walk stops at the border and
    // never lists what is inside.
    EXPECT_EQ(verslag.overgeslagen[0].first, (map / "boom" / "koppel").string());
}

TEST(Vernietig, Prullenbak) {
    hulp::TijdelijkeMap map;
    fs::path bak = map / "$Recycle.Bin" / "S-1-5-21";
    fs::create_directories(bak / "$RMAP12" / "sub");
    hulp::schrijf_bestand(bak / "$RAB12.txt", bytes(300, 1));
    hulp::schrijf_bestand(bak / "$IAB12.txt", bytes(40, 2));
    for (int i = 0; i < 4; ++i) hulp::schrijf_bestand(bak / "$RMAP12" / "sub" / ("f" + std::to_string(i)), bytes(10, 3));

    // Fills just the fields this test sets apart: the name used in the report, where the content
    // is, the origin and the id.
    auto vondst = [](std::string naam, Inhoud inhoud, Herkomst herkomst, uint32_t id) {
        Vondst v;
        v.naam = std::move(naam);
        v.inhoud = std::move(inhoud);
        v.herkomst = herkomst;
        v.id = id;
        return v;
    };
    std::vector<Vondst> vondsten;
    // The first two must be refused without touching the disk: one is a range of a volume and not
    // a file in a bin, the other comes from an older version, which is read-only.
    vondsten.push_back(vondst("foto.jpg", Reeks{0, 10}, Herkomst::Diep, 1));
    vondsten.push_back(vondst("oud.doc", Pad{(map / "kopie" / "oud.doc").string()}, Herkomst::Versie, 2));
    vondsten.push_back(vondst("brief.txt", Pad{(bak / "$RAB12.txt").string()}, Herkomst::Prullenbak, 3));
    vondsten.push_back(vondst("map", Pad{(bak / "$RMAP12").string()}, Herkomst::Prullenbak, 4));

    WisVerslag verslag;
    {
        Houder houder(bak / "$RMAP12" / "sub" / "f2");
        verslag = vernietig_prullenbak(vondsten, 3);
    }
    // Here gewist counts finds and not files. The folder lost three of its four files but still
    // exists, so find 4 does not count and its id is left out, which keeps it in a list cleared by
    // these ids.
    EXPECT_EQ(verslag.gewist, 1u);
    EXPECT_EQ(verslag.gewiste_ids, std::vector<uint32_t>{3});
    // One cluster for the 300-byte file and one for each of the three files of 10 bytes. The index
    // file is removed but its bytes are not added.
    EXPECT_EQ(verslag.bytes, 4096u * 4) << "de drie vernietigde bestanden van de map tellen mee";
    ASSERT_EQ(verslag.overgeslagen.size(), 3u);
    EXPECT_EQ(verslag.overgeslagen[0], std::make_pair(std::string("foto.jpg"), std::string("niet in een prullenbak")));
    EXPECT_EQ(verslag.overgeslagen[1], std::make_pair(std::string("oud.doc"), std::string("alleen-lezen")));
    // The reason is that of the held file, but the line carries the name of the find, the one
    // shown to the user.
    EXPECT_EQ(verslag.overgeslagen[2], std::make_pair(std::string("map"), std::string(IN_GEBRUIK)));
    EXPECT_FALSE(fs::exists(bak / "$RAB12.txt"));
    EXPECT_FALSE(fs::exists(bak / "$IAB12.txt")) << "het indexbestand gaat mee";
    EXPECT_TRUE(fs::exists(bak / "$RMAP12" / "sub" / "f2"));
}

TEST(Verboden, DeRegelsMetHunOmgeving) {
    // Relative spellings are judged in a working folder that no rule protects.
    hulp::TijdelijkeMap werk;
    hulp::InMap in_werk(werk.pad);
    const std::string schijf =
        "Een hele schijf kan je hier niet vernietigen; gebruik \"Vrije ruimte wissen\" of formatteer de schijf.";
    const std::string systeem = "Systeembestanden van Windows of programma's worden niet vernietigd.";
    const std::string gebruiker = "Een volledige gebruikersmap kan je niet in één keer vernietigen; kies de mappen erin.";
    const std::string naam = "Systeembestand van Windows.";
    struct Geval {
        const char* pad;
        const char* userprofile;  // nullptr: unset
        std::optional<std::string> reden;
    };
    const char* jan = "C:\\Users\\Jan";
    // Names are compared as whole parts and without regard to case: "C:\Windowsx" is not inside
    // "C:\Windows". The profile, the folders above it and AppData itself are refused, but folders
    // deeper inside are allowed. The bin itself is refused while its contents are not.
    std::vector<Geval> gevallen = {
        {"D:", nullptr, schijf},
        {"D:\\", nullptr, schijf},
        {"d:/", nullptr, schijf},
        {"\\\\server\\share\\", nullptr, schijf},
        {"C:\\WINDOWS\\System32\\drivers", nullptr, systeem},
        {"c:/windows/", nullptr, systeem},
        {"C:\\Windowsx\\file.txt", nullptr, std::nullopt},
        {"C:\\Program Files (x86)\\x", nullptr, systeem},
        {"C:\\Users\\Jan\\", jan, gebruiker},
        {"c:\\users\\jan\\AppData", jan, gebruiker},
        {"C:\\Users", jan, gebruiker},
        {"C:\\Users", nullptr, std::nullopt},
        {"C:\\Users\\Jan\\Documents\\oud", jan, std::nullopt},
        {"C:\\Users\\Jan\\AppData\\Local\\Temp\\x", jan, std::nullopt},
        {"E:\\backup\\pagefile.sys", nullptr, naam},
        {"\\backup\\pagefile.sys", nullptr, naam},
        {"E:\\System Volume Information", nullptr, naam},
        {"E:\\$Recycle.Bin", nullptr, naam},
        {"E:\\$Recycle.Bin\\S-1\\$R1.txt", nullptr, std::nullopt},
        // Dots are resolved before the rules look, with either separator.
        {"C:\\Users\\Jan\\..\\..\\Windows", jan, systeem},
        {"C:/Data/../Windows/x", nullptr, systeem},
        {"C:\\Users\\Jan\\Documents\\..", jan, gebruiker},
        // This system's own folders.
        {"/", nullptr, schijf},
        {"/proc", nullptr, schijf},
        {"/usr", nullptr, systeem},
        {"/etc/passwd", nullptr, systeem},
        {"/var/lib/x", nullptr, systeem},
        {"/root/.bashrc", nullptr, systeem},
        {"/srv", nullptr, systeem},
        {"/usr/../etc", nullptr, systeem},
        {"/home", nullptr, gebruiker},
        {"/usrx/a", nullptr, std::nullopt},
        {"/tmp/norvi-niet-bestaand/a.txt", nullptr, std::nullopt},
    };
    for (const auto& g : gevallen) {
        // The system variables are unset for each case, so the built-in defaults decide and the
        // outcome does not depend on the machine. The object lives for one round, so no profile
        // carries over to the next case.
        Omgeving omgeving{{"USERPROFILE", g.userprofile}, {"SystemRoot", nullptr}, {"ProgramFiles", nullptr},
                          {"ProgramFiles(x86)", nullptr}, {"ProgramData", nullptr}};
        EXPECT_EQ(verboden_reden(g.pad), g.reden) << g.pad;
    }
    // The variables are read on every call.
    {
        // The variable replaces the default and is not added to it: with Windows on D:, C:\Windows
        // is a folder like any other.
        Omgeving omgeving{{"SystemRoot", "D:\\Win"}};
        EXPECT_EQ(verboden_reden("D:\\Win\\x"), systeem);
        EXPECT_EQ(verboden_reden("C:\\Windows\\x"), std::nullopt);
    }
}

TEST(Verboden, ThuismapEnGelinkteMappen) {
    const std::string systeem = "Systeembestanden van Windows of programma's worden niet vernietigd.";
    const std::string gebruiker = "Een volledige gebruikersmap kan je niet in één keer vernietigen; kies de mappen erin.";
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "thuis" / "docs");
    {
        // The pointer comes from a temporary path, which is enough: setenv copies the text before
        // this statement ends.
        Omgeving omgeving{{"HOME", (map / "thuis").c_str()}, {"SUDO_UID", nullptr}, {"PKEXEC_UID", nullptr}};
        EXPECT_EQ(verboden_reden((map / "thuis").string()), gebruiker);
        EXPECT_EQ(verboden_reden((map / "thuis/").string()), gebruiker);
        EXPECT_EQ(verboden_reden((map / "thuis" / "docs").string()), std::nullopt);
        EXPECT_EQ(verboden_reden((map / "thuis" / "docs" / "..").string()), gebruiker);
        // Reached through a link, the home is the home.
        fs::create_directory_symlink(map / "thuis", map / "naar-thuis");
        EXPECT_EQ(verboden_reden((map / "naar-thuis/").string()), gebruiker);
        // Without the separator the path names the link, and removing a link leaves the home
        // whole. One character therefore decides between refused and allowed.
        EXPECT_EQ(verboden_reden((map / "naar-thuis").string()), std::nullopt) << "alleen de link gaat";
    }
    {
        // Run as root: root's home is the user's folder, though it lies among the system folders.
        Omgeving omgeving{{"HOME", "/root"}, {"SUDO_UID", nullptr}, {"PKEXEC_UID", nullptr}};
        EXPECT_EQ(verboden_reden("/root"), gebruiker);
        EXPECT_EQ(verboden_reden("/root/"), gebruiker);
        // Only the home folder itself gets the other message; what is inside /root still falls
        // under the system folders.
        EXPECT_EQ(verboden_reden("/root/.bashrc"), systeem);
    }
    {
        // Run elevated: the invoking user's home counts, not the one in HOME (65534: nobody).
        Omgeving omgeving{{"HOME", "/root"}, {"SUDO_UID", "65534"}, {"PKEXEC_UID", nullptr}};
        // With another user behind the elevation, /root is no longer "the home" and falls back to
        // the ordinary system rule. It is refused either way, for a different reason.
        EXPECT_EQ(verboden_reden("/root"), systeem);
    }
    // A link to a system folder: the real folder above the path decides.
    fs::create_directory_symlink("/etc", map / "naar-etc");
    EXPECT_EQ(verboden_reden((map / "naar-etc" / "passwd").string()), systeem);
    // Neither "nieuw" nor "x" exists. The verdict then rests on the deepest folder above that
    // does, here the link to /etc.
    EXPECT_EQ(verboden_reden((map / "naar-etc" / "nieuw" / "x").string()), systeem);
    // The link itself may go (only the link is removed).
    EXPECT_EQ(verboden_reden((map / "naar-etc").string()), std::nullopt);
    // A relative path is read from the working folder.
    auto oud = fs::current_path();
    fs::current_path("/usr");
    // The answer is kept and the working folder put back before the check, so later tests start
    // where they expect to. From /usr this path means /usr/share/doc.
    auto relatief = verboden_reden("share/doc");
    fs::current_path(oud);
    EXPECT_EQ(relatief, systeem);
}

TEST(Verboden, ElkeSpellingVanEenBeschermdeMap) {
    BeschermdeMap beschermd;
    ASSERT_FALSE(beschermd.pad.empty());
    hulp::schrijf_bestand(beschermd / "x", bytes(10, 1));
    hulp::TijdelijkeMap map;
    // A real folder with the name "C:", which is an ordinary name on this system. It makes
    // spellings that look like a Windows drive lead somewhere.
    fs::create_directories(map / "C:");
    fs::create_directory_symlink(beschermd.pad, map / "lnk");
    fs::create_symlink(map / "lnk", map / "keten");
    fs::create_directory_symlink("/usr", map / "naar-usr");
    // From the working folder, C: and as many ".." as lead back to the root.
    std::string naar_wortel = "C:/..";
    // The first ".." cancels C: and every part of the working folder adds one more. For /tmp/abc
    // that gives "C:/../../..", which is the root.
    for (auto it = map.pad.begin(); it != map.pad.end(); ++it)
        if (it->string() != "/") naar_wortel += "/..";
    Werkmap werkmap(map.pad);
    struct Geval {
        std::string pad;
        std::optional<std::string> reden;
    };
    const std::vector<Geval> gevallen = {
        // Read by the rules of Windows as \\server\share, or as a drive; here the system's folders.
        {"//usr/lib/x", SYSTEEM},
        {"//etc/ssh/sshd_config", SYSTEEM},
        {"///etc/ssh/sshd_config", SYSTEEM},
        {"/" + (beschermd / "x").string(), SYSTEEM},
        {naar_wortel + "/usr/lib/x", SYSTEEM},
        {naar_wortel, SCHIJF},
        {"C:/x", std::nullopt},
        // A link ending in a separator is the folder it leads to; without, only the link would go.
        {"lnk/", SYSTEEM},
        {"lnk", std::nullopt},
        {"keten/", SYSTEEM},
        {"keten", std::nullopt},
        {"keten/x", SYSTEEM},
        {"naar-usr/", SYSTEEM},
        {"naar-usr//", SYSTEEM},
        {"naar-usr", std::nullopt},
        // Short names are names, not drives.
        {"a", std::nullopt},
        {"ab", std::nullopt},
        {"d6", std::nullopt},
    };
    // These paths are only judged. Several of them lead to real system folders, so they must not
    // be handed to a call that destroys.
    for (const auto& g : gevallen) EXPECT_EQ(verboden_reden(g.pad), g.reden) << g.pad;
    {
        // Here a name that begins with "\\" lies in the working folder, like any other.
        Werkmap in_usr("/usr/lib");
        // A backslash is an ordinary character in a name here, so both spellings mean a file in
        // /usr/lib and are refused because of that folder, not because of a drive.
        EXPECT_EQ(verboden_reden("\\x"), SYSTEEM);
        EXPECT_EQ(verboden_reden("E:\\x"), SYSTEEM);
    }

    // Destroying by these roads reaches nothing.
    auto verslag = vernietig_lijst({"/" + (beschermd / "x").string(), "lnk/", "keten/"}, 1, {});
    // The three paths all lead to the folder made for this test, so even a wrong verdict could not
    // have touched the system. Each is reported as skipped and the file keeps its content.
    EXPECT_EQ(verslag.gewist, 0u);
    EXPECT_EQ(verslag.overgeslagen.size(), 3u);
    EXPECT_EQ(hulp::lees_bestand(beschermd / "x"), bytes(10, 1));
}

TEST(TijdelijkeMap, EenAchtergeblevenKoppelingWordtNietLeeggemaakt) {
    // A test that dies between mount and unmount leaves its bind mount behind; cleaning up its
    // folder must not reach through it into the folder it shows.
    if (!hulp::is_root()) GTEST_SKIP() << "koppelen vraagt root";
    hulp::TijdelijkeMap bron;
    fs::create_directories(bron / "sub");
    hulp::schrijf_bestand(bron / "sub" / "blijft.txt", bytes(10, 4));
    {
        hulp::TijdelijkeMap map;
        fs::create_directories(map / "koppel");
        // Left mounted on purpose: the end of this block runs the clean-up of map with the mount
        // still in place, the state an aborted test would leave. The file in bron shows whether
        // that clean-up went through it.
        ASSERT_EQ(mount(bron.pad.c_str(), (map / "koppel").c_str(), nullptr, MS_BIND, nullptr), 0);
    }
    EXPECT_EQ(hulp::lees_bestand(bron / "sub" / "blijft.txt"), bytes(10, 4));
}

TEST(Verboden, BindKoppelingVanEenBeschermdeMap) {
    if (!hulp::is_root()) GTEST_SKIP() << "koppelen vraagt root";
    BeschermdeMap beschermd;
    ASSERT_FALSE(beschermd.pad.empty());
    fs::create_directories(beschermd / "sub");
    hulp::schrijf_bestand(beschermd / "sub" / "f", bytes(10, 2));
    hulp::schrijf_bestand(beschermd / "g", bytes(10, 3));
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "map");
    fs::create_directories(map / "lib");
    // A file can only be bind-mounted over a file, so this empty one serves as the mount point, as
    // the two folders do for theirs.
    hulp::schrijf_bestand(map / "bestand", {});
    BindKoppeling map_koppeling(beschermd / "sub", map / "map");
    BindKoppeling bestand_koppeling(beschermd / "g", map / "bestand");
    BindKoppeling lib_koppeling("/usr/lib", map / "lib", true);
    // Checked after all three have been made. If one failed, the destructors still take away those
    // that succeeded.
    ASSERT_TRUE(map_koppeling.gelukt && bestand_koppeling.gelukt && lib_koppeling.gelukt);

    EXPECT_EQ(verboden_reden((map / "map" / "f").string()), SYSTEEM);
    EXPECT_EQ(verboden_reden((map / "map" / "nieuw" / "f").string()), SYSTEEM);
    // Two reasons are at work: the mount point counts as the root of a volume and gets the message
    // for a whole disk, while a path below it is judged by the folder that is really shown there.
    EXPECT_EQ(verboden_reden((map / "map").string()), SCHIJF);
    EXPECT_EQ(verboden_reden((map / "map/").string()), SCHIJF);
    EXPECT_EQ(verboden_reden((map / "bestand").string()), SCHIJF);
    EXPECT_EQ(verboden_reden((map / "lib" / "x").string()), SYSTEEM);

    // One path goes through a mount and one is a mount point itself. /usr/lib is left out of this
    // call, although it is mounted read-only.
    auto verslag = vernietig_lijst({(map / "map" / "f").string(), (map / "bestand").string()}, 1, {});
    EXPECT_EQ(verslag.gewist, 0u);
    EXPECT_EQ(verslag.overgeslagen.size(), 2u);
    EXPECT_EQ(hulp::lees_bestand(beschermd / "sub" / "f"), bytes(10, 2));
    EXPECT_EQ(hulp::lees_bestand(beschermd / "g"), bytes(10, 3));
}

TEST(Vernietig, SchrijftNietDoorEenGekoppeldBestand) {
    // A file mounted over a name inside a chosen folder shows another file: neither is destroyed.
    if (!hulp::is_root()) GTEST_SKIP() << "koppelen vraagt root";
    hulp::TijdelijkeMap map;
    fs::create_directories(map / "elders");
    fs::create_directories(map / "boom");
    hulp::schrijf_bestand(map / "elders" / "blijft.txt", bytes(20, 9));
    hulp::schrijf_bestand(map / "boom" / "koppel.txt", {});
    hulp::schrijf_bestand(map / "boom" / "gewoon.txt", bytes(20, 1));
    // Both reports live outside the block, so the mount is gone before the files are compared.
    WisVerslag verslag, los;
    {
        BindKoppeling koppeling(map / "elders" / "blijft.txt", map / "boom" / "koppel.txt");
        ASSERT_TRUE(koppeling.gelukt);
        EXPECT_FALSE(vernietig_een(map / "boom", 1, verslag, {}));
        // The same name chosen directly and not found on the way through a folder; that road must
        // refuse it too.
        los = vernietig_lijst({(map / "boom" / "koppel.txt").string()}, 1, {});
    }
    EXPECT_EQ(hulp::lees_bestand(map / "elders" / "blijft.txt"), bytes(20, 9));
    // gewoon.txt next to the mount point is destroyed: one refused entry does not stop the rest of
    // the folder.
    EXPECT_EQ(verslag.gewist, 1u);
    ASSERT_EQ(verslag.overgeslagen.size(), 1u);
    EXPECT_EQ(verslag.overgeslagen[0].first, (map / "boom" / "koppel.txt").string());
    EXPECT_FALSE(fs::exists(map / "boom" / "gewoon.txt"));
    EXPECT_EQ(los.gewist, 0u);
    EXPECT_EQ(los.overgeslagen.size(), 1u);
}

TEST(VernietigLijst, WeigertBeschermdEnOntbrekendEnVernietigtDeRest) {
    hulp::TijdelijkeMap map;
    hulp::schrijf_bestand(map / "gewoon.txt", bytes(10, 1));
    std::vector<std::string> gemeld;
    // The number of passes is 0 here, and the ordinary file is destroyed all the same. A refused
    // or missing path does not end the list.
    auto verslag = vernietig_lijst({"C:\\Windows\\notepad.exe", (map / "weg.txt").string(), (map / "gewoon.txt").string()},
                                   0, [&](const std::string& p) { gemeld.push_back(p); });
    ASSERT_EQ(verslag.overgeslagen.size(), 2u);
    EXPECT_EQ(verslag.overgeslagen[0].first, "C:\\Windows\\notepad.exe");
    EXPECT_EQ(verslag.overgeslagen[1], std::make_pair((map / "weg.txt").string(), std::string("Bestaat niet (meer).")));
    EXPECT_EQ(verslag.gewist, 1u);
    // The callback hears only of the path that is worked on; the two refused before that are found
    // in the report alone, in the order given.
    EXPECT_EQ(gemeld, std::vector<std::string>{(map / "gewoon.txt").string()});
    EXPECT_FALSE(fs::exists(map / "gewoon.txt"));
}
