// The scan form of nvcli on real volumes: partition choice, progress, listing, the restore step and
// the fatal cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include <fmt/format.h>

#include "hulp/hulp.hpp"
#include "kern/mod.hpp"
#include "ntfs_hulp.hpp"
#include "scan_vorm.hpp"

namespace {

namespace fs = std::filesystem;

// args is taken by value, so putting the program's path in front leaves the caller's list alone.
hulp::Uitvoer nvcli(std::vector<std::string> args) {
    args.insert(args.begin(), (hulp::bouwmap() / "src/bin/nvcli/nvcli").string());
    return hulp::voer_uit(args);
}

// A closing newline adds no empty last line, while an empty line in the middle is kept: "a\n\nb\n"
// gives "a", "" and "b". The line counts in the tests below rest on this.
std::vector<std::string> regels(const std::string& tekst) {
    std::vector<std::string> uit;
    size_t begin = 0;
    while (begin < tekst.size()) {
        size_t eind = tekst.find('\n', begin);
        if (eind == std::string::npos) eind = tekst.size();
        uit.push_back(tekst.substr(begin, eind - begin));
        begin = eind + 1;
    }
    return uit;
}

TEST(LijstRegel, VasteKolommenEnStuurtekensOntsmet) {
    kern::Vondst v;
    v.id = 7;
    v.herkomst = kern::Herkomst::Snel;
    v.staat = kern::Staat::Deels;
    v.intact = 25;
    v.grootte = 123456;
    // Just the escape byte is replaced. The "[2J" behind it stays as plain text, which a terminal
    // no longer takes as a command.
    v.map = "\\docs\x1b[2J";
    // The literal is cut in pieces because a hex escape takes in every hex digit that follows, so
    // the b and the c would otherwise become part of it. The bytes c2 9b are one character in
    // UTF-8, U+009B, and give one escape.
    v.naam = "a\x07" "b\xc2\x9b" "c\x7f.txt";
    // The blank at the end is the separator before the remark; it stays when opm is empty.
    EXPECT_EQ(nvcli::lijst_regel(v), "   7 Snel Deels  25%     123456 \\docs\\u{1b}[2J\\a\\u{7}b\\u{9b}c\\u{7f}.txt ");
    v.opm = "onvolledig (stukken ontbreken)";
    // The root folder is itself a backslash and the separator adds another, so files in the root
    // are listed with two.
    v.map = "\\";
    v.naam = "x";
    EXPECT_EQ(nvcli::lijst_regel(v), "   7 Snel Deels  25%     123456 \\\\x onvolledig (stukken ontbreken)");
    // The bidirectional controls would turn the rest of the line around on screen.
    v.naam = "a\u202ecod.exe\u2066\u2069\u202a";
    EXPECT_EQ(nvcli::lijst_regel(v), "   7 Snel Deels  25%     123456 \\\\a\\u{202e}cod.exe\\u{2066}\\u{2069}\\u{202a} onvolledig (stukken ontbreken)");
}

// The widths are minimums: a number too wide for its column pushes the rest of the line to the
// right and is never cut. Size 9999999999 just fills its ten places, 10000000000 takes eleven.
TEST(LijstRegel, GetallenInHunKolomOokAlsZeBredZijn) {
    struct Geval {
        uint32_t id;
        uint8_t intact;
        uint64_t grootte;
    };
    // An intact of 255 must print as 255, so the listing does not cap the percentage at 100.
    for (const Geval& g : {Geval{0, 0, 0}, Geval{9999, 100, 9999999999}, Geval{10000, 255, 10000000000},
                           Geval{UINT32_MAX, 7, UINT64_MAX}, Geval{42, 10, 1}}) {
        kern::Vondst v;
        v.id = g.id;
        v.intact = g.intact;
        v.grootte = g.grootte;
        v.staat = kern::Staat::Goed;
        v.herkomst = kern::Herkomst::Bestaand;
        v.map = "\\m";
        v.naam = "n";
        EXPECT_EQ(nvcli::lijst_regel(v), fmt::format("{:>4} Bestaand Goed {:>3}% {:>10} \\m\\n ", g.id, g.intact, g.grootte));
    }
}

// The first call has no records and stands at 500, so it prints nothing. The second prints because
// it reached 1000, the third has both, and its records must end up in lijst in their own order.
TEST(DrukVoortgang, AlleenMetRecordsOfBijDuizend) {
    std::vector<kern::Vondst> lijst;
    testing::internal::CaptureStderr();
    nvcli::druk_voortgang(lijst, {"snel", 500, 3, "1 van 2 records"}, {});
    nvcli::druk_voortgang(lijst, {"snel", 1000, 0, "2 van 2 records"}, {});
    std::vector<kern::Vondst> partij(2);
    partij[0].id = 1;
    partij[1].id = 2;
    nvcli::druk_voortgang(lijst, {"snel", 1000, 2, ""}, std::move(partij));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[snel] 1000 \u2030 gevonden 0 2 van 2 records\n[snel] 1000 \u2030 gevonden 2 \n");
    ASSERT_EQ(lijst.size(), 2u);
    EXPECT_EQ(lijst[1].id, 2u);
}

// The volume is built once and shared by every test of this fixture, so a test that needs a
// changed image must work on a copy. map_ stays null when kan_bouwen() is false, and the test
// bodies dereference it.
class NvcliVolume : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!ntfs_hulp::kan_bouwen()) return;
        map_ = new hulp::TijdelijkeMap;
        // The first script fills the volume and puts reference copies in ../orig, which is the
        // orig folder inside map_; the second deletes the files. The fixed time set by touch is
        // compared after the restore. The last argument is the size in MiB: 16 gives the 16777216
        // bytes of the partition line.
        volume_ = ntfs_hulp::bouw_volume(
            map_->pad, "vol",
            {"mkdir -p docs/oud ../orig/docs/oud && head -c 70000 /dev/urandom > docs/oud/a.bin && "
             "echo hallo > b.txt && touch -d @1500000000 docs/oud/a.bin && "
             "printf x > \"$(printf 'esc\\033]0;titel\\007')\" && cp docs/oud/a.bin ../orig/docs/oud/ && cp b.txt ../orig/",
             "rm docs/oud/a.bin b.txt esc*"},
            16);
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds when no volume was built.
        delete map_;
        map_ = nullptr;
    }
    void SetUp() override { NTFS_VEREIST(); }
    static inline hulp::TijdelijkeMap* map_ = nullptr;
    static inline fs::path volume_;
};

// The second run restores into the same folder, to see that files already there keep their
// contents and the new ones get a number in their name. The hash of the volume is taken first and
// compared last, so neither run may write to the source.
TEST_F(NvcliVolume, LijstEnHerstelTweeKeer) {
    std::string hash = hulp::sha256(volume_);
    hulp::TijdelijkeMap doel;
    auto uit = nvcli({volume_.string(), "herstel", doel.pad.string()});
    ASSERT_EQ(uit.status, 0) << uit.fout;
    auto r = regels(uit.uit);
    // Seven lines: the partitions, three listed files and three restored ones.
    ASSERT_EQ(r.size(), 7u) << uit.uit;
    // rfind with position 0 tests whether the line starts with the text, without searching further
    // on.
    EXPECT_EQ(r[0].rfind("partities: [Partitie { nr: 0, begin: 0, lengte: 16777216, soort: \"geheel\", bestandssysteem: \"NTFS\" }]", 0), 0u);
    EXPECT_EQ(r[1], "   1 Snel Goed 100%      70000 \\docs\\oud\\a.bin ");
    EXPECT_EQ(r[2], "   2 Snel Goed 100%          6 \\\\b.txt ");
    EXPECT_EQ(r[3], "   3 Snel Goed 100%          1 \\\\esc\\u{1b}]0;titel\\u{7} ");
    fs::path a = doel.pad / "docs" / "oud" / "a.bin";
    EXPECT_EQ(r[4], "OK " + a.string() + " (70000 bytes, slecht 0, nul false)");
    EXPECT_EQ(hulp::sha256(a), hulp::sha256(map_->pad / "orig" / "docs" / "oud" / "a.bin"));
    EXPECT_EQ(hulp::sha256(doel.pad / "b.txt"), hulp::sha256(map_->pad / "orig" / "b.txt"));
    // last_write_time counts in file_clock, whose epoch need not be that of Unix time, so the
    // expected second is converted before the two are compared.
    EXPECT_EQ(fs::last_write_time(a).time_since_epoch(),
              std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1500000000))).time_since_epoch());

    // The back reference \1 demands the same number twice: "64 van 64 records" matches, "63 van 64
    // records" does not.
    std::regex voortgang(R"(\[snel\] 1000 ‰ gevonden 3 (\d+) van \1 records)");
    auto f = regels(uit.fout);
    ASSERT_EQ(f.size(), 3u) << uit.fout;
    EXPECT_TRUE(std::regex_match(f[0], voortgang)) << f[0];
    // The closing progress line carries no text, which leaves the blank at its end.
    EXPECT_EQ(f[1], "[snel] 1000 \u2030 gevonden 3 ");
    EXPECT_EQ(f[2].rfind("tijd: ", 0), 0u);

    uit = nvcli({volume_.string(), "herstel", doel.pad.string()});
    r = regels(uit.uit);
    ASSERT_EQ(r.size(), 7u);
    // The number goes before the extension, so the restored file keeps its type.
    EXPECT_EQ(r[4], "OK " + (doel.pad / "docs" / "oud" / "a (2).bin").string() + " (70000 bytes, slecht 0, nul false)");
    EXPECT_EQ(r[5], "OK " + (doel.pad / "b (2).txt").string() + " (6 bytes, slecht 0, nul false)");
    EXPECT_EQ(hulp::sha256(a), hulp::sha256(map_->pad / "orig" / "docs" / "oud" / "a.bin"));
    EXPECT_EQ(hulp::sha256(volume_), hash);
}

// Three ways to end with status 101: herstel without a folder, a target on the source, and an
// image that does not exist. The first two must also stop before a file is listed or restored,
// respectively.
TEST_F(NvcliVolume, FataleGevallen) {
    auto uit = nvcli({volume_.string(), "herstel"});
    EXPECT_EQ(uit.status, 101);
    EXPECT_NE(uit.fout.find("thread 'main' panicked at src/bin/nvcli/"), std::string::npos) << uit.fout;
    EXPECT_NE(uit.fout.find("\"herstel\""), std::string::npos) << uit.fout;
    EXPECT_EQ(uit.uit.find("Snel"), std::string::npos);

    // A target folder inside the mounted source volume itself.
    hulp::TijdelijkeMap koppel;
    // Mounted read-only, since the other tests use the same image.
    ASSERT_EQ(hulp::voer_uit({"ntfs-3g", "-o", "ro", volume_.string(), koppel.pad.string()}).status, 0);
    uit = nvcli({volume_.string(), "herstel", (koppel.pad / "terug").string()});
    // Unmounted straight after the run, so the image is no longer in use when another test opens
    // it.
    hulp::voer_uit({"umount", koppel.pad.string()});
    EXPECT_EQ(uit.status, 101) << uit.uit;
    EXPECT_NE(uit.fout.find("ligt op de bron"), std::string::npos) << uit.fout;
    EXPECT_EQ(uit.uit.find("OK "), std::string::npos);

    uit = nvcli({(map_->pad / "bestaat-niet.img").string()});
    EXPECT_EQ(uit.status, 101);
    EXPECT_NE(uit.fout.find("open: No such file or directory (os error 2)"), std::string::npos) << uit.fout;
}

// NTFS starts at sector 8192, which is 4 MiB into the disk, and its 32768 sectors of 512 bytes are
// the 16 MiB of the volume. Both partition tables use the same place, so one dd command serves the
// two cases.
TEST_F(NvcliVolume, TweedePartitieVanMbrEnGpt) {
    struct Geval {
        const char* naam;
        std::string indeling;
    };
    // The first partition holds no known file system, so the NTFS volume in slot 2 is the one scanned.
    const std::vector<Geval> gevallen = {
        {"mbr", "sfdisk -q \"$1\" <<'T'\nlabel: dos\nstart=2048, size=4096, type=83\nstart=8192, size=32768, type=7\nT\n"},
        {"gpt", "sgdisk -n 1:2048:+2M -t 1:8300 -n 2:8192:+16M -t 2:0700 -c 2:Data \"$1\" >/dev/null\n"},
    };
    for (const auto& g : gevallen) {
        fs::path schijf = map_->pad / (std::string(g.naam) + ".img");
        // conv=notrunc keeps the disk at 32 MiB and the partition table in front intact while the
        // volume is written into it. indeling has to end in a newline, or dd would be joined to
        // the line before it. With set -e the script fails as soon as one step does.
        std::string script = "set -e; export PATH=$PATH:/usr/sbin:/sbin; truncate -s 32M \"$1\"; " + g.indeling +
                             "dd if=\"$2\" of=\"$1\" bs=512 seek=8192 conv=notrunc status=none";
        // The "-" fills $0, so the disk becomes $1 and the volume $2.
        ASSERT_EQ(hulp::voer_uit({"bash", "-c", script, "-", schijf.string(), volume_.string()}).status, 0) << g.naam;
        hulp::TijdelijkeMap doel;
        auto uit = nvcli({schijf.string(), "herstel", doel.pad.string()});
        ASSERT_EQ(uit.status, 0) << g.naam << uit.fout;
        EXPECT_NE(uit.uit.find("   1 Snel Goed 100%      70000 \\docs\\oud\\a.bin "), std::string::npos) << g.naam << uit.uit;
        EXPECT_EQ(hulp::sha256(doel.pad / "docs" / "oud" / "a.bin"), hulp::sha256(map_->pad / "orig" / "docs" / "oud" / "a.bin"))
            << g.naam;
    }
}

TEST_F(NvcliVolume, OnleesbareBestandstabelGeeftEenVoortgangsregel) {
    auto data = hulp::lees_bestand(volume_);
    // Byte 13 of an NTFS boot sector gives the sectors per cluster. With this value the quick scan
    // rejects the sector, yet the partition is still listed and the program ends with status 0.
    data[13] = 0xF3;
    fs::path kapot = map_->pad / "kapot.img";
    hulp::schrijf_bestand(kapot, data);
    auto uit = nvcli({kapot.string()});
    EXPECT_EQ(uit.status, 0);
    auto f = regels(uit.fout);
    ASSERT_EQ(f.size(), 2u) << uit.fout;
    EXPECT_EQ(f[0], "[snel] 1000 \u2030 gevonden 0 Ongeldige NTFS-opstartsector");
    EXPECT_EQ(regels(uit.uit).size(), 1u);  // the partition line only
}

// Folder z gets the compressed attribute before the file is made, so the file inherits it. The
// octal bytes in its name are the UTF-8 form of the override character U+202E.
TEST(NvcliHerstel, FoutregelOntsmetEnDoelMetSchuineStreep) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    // A compressed file cannot be restored, so its name comes back on a FOUT line: escaped as in the
    // listing, its terminal escape and its right-to-left override alike.
    auto beeld = ntfs_hulp::bouw_volume(
        map.pad, "namen",
        {"mkdir z && setfattr -n system.ntfs_attrib_be -v 0x00000800 z && "
         "yes hallo | head -c 200000 > \"z/$(printf 'rood\\033[31m\\342\\200\\256gpj.exe')\" && echo hoi > gewoon.txt",
         "rm -r z gewoon.txt"},
        16, "compression");
    hulp::TijdelijkeMap doel;
    // The added slash must not show up doubled in the paths of the OK lines.
    auto uit = nvcli({beeld.string(), "herstel", doel.pad.string() + "/"});
    // One file that cannot be restored does not fail the run: the status stays 0 and gewoon.txt
    // still comes back.
    ASSERT_EQ(uit.status, 0) << uit.fout;
    const std::string naam = "rood\\u{1b}[31m\\u{202e}gpj.exe";
    EXPECT_NE(uit.uit.find("\\z\\" + naam + " NTFS-gecomprimeerd"), std::string::npos) << uit.uit;
    EXPECT_NE(uit.uit.find("FOUT " + naam + ": Dit bestand was gecomprimeerd"), std::string::npos) << uit.uit;
    EXPECT_EQ(uit.uit.find('\x1b'), std::string::npos);
    EXPECT_EQ(uit.uit.find("\u202e"), std::string::npos);
    EXPECT_NE(uit.uit.find("OK " + (doel.pad / "gewoon.txt").string() + " (4 bytes"), std::string::npos) << uit.uit;
}

TEST(NvcliHerstel, AfgekapteKopieGeeftOntbrekendNietGewist) {
    NTFS_VEREIST();
    hulp::TijdelijkeMap map;
    // An interrupted copy of a disk: the files whose clusters lie past its end are missing, not wiped.
    auto beeld = ntfs_hulp::bouw_volume(
        map.pad, "heel",
        {"mkdir ../orig && for f in a:2500000 b:3000000 c:2000000; do head -c ${f#*:} /dev/urandom > ${f%%:*}.bin; done && "
         "cp *.bin ../orig/",
         "rm *.bin"},
        32);
    // The whole image is scanned first to learn where the files lie. The pointers gathered below
    // point into heel.vondsten, so heel must stay alive and unchanged until the end of the test.
    auto heel = ntfs_hulp::scan(ntfs_hulp::open_beeld(beeld));
    // By where they lie: the first stays inside the copy, the cut falls 1 MiB into the second, the
    // third lies wholly past it.
    std::vector<const kern::Vondst*> op_plek;
    for (const char* naam : {"a.bin", "b.bin", "c.bin"}) {
        const auto* v = ntfs_hulp::zoek(heel.vondsten, naam);
        // The order of the conditions guards the pointer and the optional offset, which is read
        // without a check from here on.
        ASSERT_TRUE(v && v->plek && v->staat == kern::Staat::Goed) << naam;
        op_plek.push_back(v);
    }
    // The file system decides where each file goes, so the names say nothing about the order on
    // disk.
    std::sort(op_plek.begin(), op_plek.end(), [](auto* x, auto* y) { return *x->plek < *y->plek; });
    const kern::Vondst &eerste = *op_plek[0], &midden = *op_plek[1], &laatste = *op_plek[2];
    // Rounds down to a whole MiB, so the cut falls more than 0 and at most 1 MiB into the middle
    // file, less than the smallest size of 2000000. An offset of 5505024 (5.25 MiB) gives a cut at
    // 6291456 (6 MiB), 786432 bytes into the file.
    const uint64_t snede = (*midden.plek + 1048576) / 1048576 * 1048576;
    // This check and the one on eerste below require that the files do not overlap, since
    // otherwise the cut could touch more than the middle one.
    ASSERT_GE(*laatste.plek, *midden.plek + midden.grootte);
    ASSERT_LT(midden.grootte, snede);  // not cut short by the copy's size itself
    ASSERT_GE(*midden.plek, *eerste.plek + eerste.grootte);
    fs::path kort = map.pad / "kort.img";
    fs::copy_file(beeld, kort);
    fs::resize_file(kort, snede);

    hulp::TijdelijkeMap doel;
    auto uit = nvcli({kort.string(), "herstel", doel.pad.string()});
    ASSERT_EQ(uit.status, 0) << uit.fout;
    // The parameter midden is the remark at the end of the line and hides the file of that name
    // outside; the lambda captures nothing.
    auto regel = [](const kern::Vondst& v, const std::string& midden) {
        return fmt::format("{:>10} \\\\{} {}", v.grootte, v.naam, midden);
    };
    // Counted in clusters of 4096 bytes, with the last partial one as a whole. With the cut 786432
    // bytes in, binnen is 192; a file of 2500000 bytes has 611 clusters, so the listing must say
    // 192 * 100 / 611 = 31% and the restore 611 - 192 = 419 bad ones.
    const uint64_t binnen = (snede - *midden.plek) / 4096, totaal = (midden.grootte + 4095) / 4096;
    const uint64_t weg = (laatste.grootte + 4095) / 4096;
    EXPECT_NE(uit.uit.find("Snel Goed 100% " + regel(eerste, "")), std::string::npos) << uit.uit;
    EXPECT_NE(uit.uit.find(fmt::format("Snel Deels {:>3}% ", binnen * 100 / totaal) + regel(midden, "onvolledig (stukken ontbreken)")),
              std::string::npos)
        << uit.uit;
    // None of the last file's clusters is left in the copy, which makes it Onbekend with 0% and
    // not Deels.
    EXPECT_NE(uit.uit.find("Snel Onbekend   0% " + regel(laatste, "onvolledig (stukken ontbreken)")), std::string::npos) << uit.uit;
    EXPECT_EQ(uit.uit.find("gewist"), std::string::npos) << uit.uit;
    EXPECT_NE(uit.uit.find(fmt::format("OK {} ({} bytes, slecht {}, nul false)", (doel.pad / midden.naam).string(),
                                       midden.grootte, totaal - binnen)),
              std::string::npos)
        << uit.uit;
    // The fully missing file is still reported at its full size, with each of its clusters bad and
    // nul true.
    EXPECT_NE(uit.uit.find(fmt::format("OK {} ({} bytes, slecht {}, nul true)", (doel.pad / laatste.naam).string(),
                                       laatste.grootte, weg)),
              std::string::npos)
        << uit.uit;
    // What the copy still holds comes back as it was.
    auto terug = hulp::lees_bestand(doel.pad / midden.naam);
    auto orig = hulp::lees_bestand(map.pad / "orig" / midden.naam);
    // Stops on a length mismatch, because std::equal below reads from terug without knowing where
    // it ends.
    ASSERT_EQ(terug.size(), orig.size());
    // Compares just the clusters before the cut; the hash of the first file below covers it
    // completely.
    EXPECT_TRUE(std::equal(orig.begin(), orig.begin() + static_cast<std::ptrdiff_t>(binnen * 4096), terug.begin()));
    EXPECT_EQ(hulp::sha256(doel.pad / eerste.naam), hulp::sha256(map.pad / "orig" / eerste.naam));
}

// A target folder can lie on the scanned storage by many roads; each is refused before anything is
// scanned, and a folder beside the image (the same file system, other storage) or a mount of a copy is not.
TEST(NvcliHerstel, DoelOpDeBronLangsElkeWegGeweigerd) {
    if (!hulp::is_root() || !hulp::heeft_programma("losetup") || !hulp::heeft_programma("ntfs-3g") ||
        !hulp::heeft_programma("sfdisk") || !hulp::heeft_programma("partx"))
        GTEST_SKIP() << "loop-apparaten en koppelen vragen root, losetup, ntfs-3g, sfdisk en partx";
    hulp::TijdelijkeMap werk;
    // Declared after werk and therefore destroyed before it, while the mount points below werk
    // still exist.
    hulp::Koppelingen k;
    const fs::path beeld = werk / "vol.img", schijf = werk / "schijf.img";
    // Makes three files: $1 is an NTFS volume of 8 MiB, $2 a disk with the same bytes in a
    // partition from sector 2048 (16384 sectors of 512 bytes, again 8 MiB), and $3 a copy of $1.
    // Equal contents on different storage let the cases below tell a comparison of storage from
    // one of contents.
    const std::string script =
        "set -e; export PATH=$PATH:/usr/sbin:/sbin; truncate -s 8M \"$1\"; mkntfs -F -q -f \"$1\"; "
        "truncate -s 16M \"$2\"; printf '2048,16384,7\\n' | sfdisk -q \"$2\"; "
        "dd if=\"$1\" of=\"$2\" bs=512 seek=2048 conv=notrunc status=none; cp \"$1\" \"$3\"";
    auto maak = hulp::voer_uit({"bash", "-c", script, "-", beeld.string(), schijf.string(), (werk / "kopie.img").string()});
    ASSERT_EQ(maak.status, 0) << maak.fout;
    // The hard link is the same file under a second name, with no link to follow, while the
    // symbolic link has to be resolved to its target.
    fs::create_hard_link(beeld, werk / "harde-link.img");
    fs::create_symlink(beeld, werk / "link.img");

    const std::string alleen_lezen = k.lus(beeld, {"-r"});
    const std::string heel = k.lus(schijf, {"-r", "-P"});
    ASSERT_FALSE(alleen_lezen.empty() || heel.empty());
    const std::string p1 = heel + "p1";
    // Without udev the kernel's own partition scan may leave no node; partx adds it.
    if (!fs::exists(p1)) hulp::voer_uit({"partx", "-a", heel});
    // The node can appear with a delay, so this waits at most 50 times 0.1 second.
    for (int i = 0; i < 50 && !fs::exists(p1); ++i) hulp::voer_uit({"sleep", "0.1"});
    ASSERT_TRUE(fs::exists(p1)) << "losetup -P maakte geen partitie";
    // The partition's bytes once more, through a loop device with an offset into the disk image.
    const std::string als_p1 = k.lus(schijf, {"--offset", std::to_string(2048 * 512), "--sizelimit", std::to_string(16384 * 512)});
    ASSERT_FALSE(als_p1.empty());
    ASSERT_TRUE(k.koppel(beeld.string(), werk / "mnt"));
    ASSERT_TRUE(k.koppel(als_p1, werk / "mnt-p1"));
    ASSERT_TRUE(k.koppel((werk / "kopie.img").string(), werk / "mnt-kopie"));
    // Taken after the mounts, so the comparison at the end covers just the runs of nvcli.
    const std::string hash = hulp::sha256(beeld);

    // The refused cases reach the same storage through a loop device, a link, the whole disk or
    // its partition, also when several levels of the target folder do not exist yet. In the last
    // accepted case the disk holds the same volume bytes, but mnt is mounted from the separate
    // image.
    struct Geval {
        std::string bron;
        fs::path doel;
        bool geweigerd;
    };
    const std::vector<Geval> gevallen = {
        {alleen_lezen, werk / "mnt" / "terug", true},
        {beeld.string(), werk / "mnt" / "terug", true},
        {(werk / "link.img").string(), werk / "mnt" / "nog" / "niet", true},
        {(werk / "harde-link.img").string(), werk / "mnt", true},
        {heel, werk / "mnt-p1" / "terug", true},
        {p1, werk / "mnt-p1" / "terug", true},
        {schijf.string(), werk / "mnt-p1" / "terug", true},
        {beeld.string(), werk / "terug", false},
        {alleen_lezen, werk / "terug-lus", false},
        {beeld.string(), werk / "mnt-kopie" / "terug", false},
        {heel, werk / "mnt" / "terug-schijf", false},
    };
    for (const auto& g : gevallen) {
        auto uit = nvcli({g.bron, "herstel", g.doel.string()});
        if (g.geweigerd) {
            EXPECT_EQ(uit.status, 101) << g.bron << " naar " << g.doel << ": " << uit.uit;
            EXPECT_NE(uit.fout.find("ligt op de bron"), std::string::npos) << g.bron << " naar " << g.doel << ": " << uit.fout;
            // The refusal has to come before the first progress line, and so before the quick scan
            // reports anything.
            EXPECT_EQ(uit.fout.find("[snel]"), std::string::npos) << "niets doorzocht";
        } else {
            EXPECT_EQ(uit.status, 0) << g.bron << " naar " << g.doel << ": " << uit.fout;
            EXPECT_EQ(uit.fout.find("ligt op de bron"), std::string::npos) << g.bron << " naar " << g.doel;
        }
    }
    EXPECT_EQ(hulp::sha256(beeld), hash);
}

// A "?" marks an unknown file system. With two of those the first is chosen; once an NTFS
// partition is added as number 3, it wins although it comes last.
TEST(KiesPartitie, EersteBekendeAndersDeEerste) {
    std::vector<kern::Partitie> onbekend = {{1, 0, 10, "MBR 0x83", "?"}, {2, 10, 10, "MBR 0x83", "?"}};
    EXPECT_EQ(nvcli::kies_partitie(onbekend).nr, 1u);
    onbekend.push_back({3, 20, 10, "MBR 0x07", "NTFS"});
    EXPECT_EQ(nvcli::kies_partitie(onbekend).nr, 3u);
}

}  // namespace
