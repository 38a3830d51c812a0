// Whether two roads lead to one storage, on real loop devices, partition tables made by sfdisk and
// ntfs-3g mounts: every road to an image (its name, a link, a hard link, a loop device, a second loop
// device, a loop device whose name was deleted, a partition of a loop disk, a mount) meets the image,
// and nothing else does.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "hulp/hulp.hpp"
#include "platform/zelfde_opslag.hpp"

namespace fs = std::filesystem;
using platform::opslag_in_gebruik;
using platform::opslag_onder;
using platform::opslag_van;
using platform::zelfde_opslag;

namespace {

class ZelfdeOpslag : public ::testing::Test {
protected:
    void SetUp() override {
        if (!hulp::is_root()) GTEST_SKIP() << "loop-apparaten en koppelen vragen root";
        if (!hulp::heeft_programma("losetup") || !hulp::heeft_programma("ntfs-3g") || !hulp::heeft_programma("sfdisk"))
            GTEST_SKIP() << "losetup, ntfs-3g of sfdisk ontbreekt";
        beeld = werk / "vol.img";
        { std::ofstream(beeld).close(); }
        fs::resize_file(beeld, 8 * 1048576);
        ASSERT_EQ(hulp::voer_uit({"/usr/sbin/mkntfs", "-F", "-q", "-f", beeld.string()}).status, 0);
    }

    void TearDown() override {
        for (auto it = punten.rbegin(); it != punten.rend(); ++it) hulp::voer_uit({"umount", it->string()});
        for (const auto& l : lussen) hulp::voer_uit({"losetup", "-d", l});
    }

    std::string lus(std::vector<std::string> extra, const fs::path& bestand) {
        std::vector<std::string> argv{"losetup", "--find", "--show"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        argv.push_back(bestand.string());
        auto uit = hulp::voer_uit(argv);
        EXPECT_EQ(uit.status, 0) << uit.fout;
        std::string apparaat = uit.uit.substr(0, uit.uit.find('\n'));
        if (!apparaat.empty()) lussen.push_back(apparaat);
        return apparaat;
    }

    void koppel(const std::string& wat, const fs::path& waar) {
        fs::create_directories(waar);
        auto uit = hulp::voer_uit({"ntfs-3g", wat, waar.string()});
        ASSERT_EQ(uit.status, 0) << uit.fout;
        punten.push_back(waar);
    }

    void ontkoppel(const fs::path& waar) {
        hulp::voer_uit({"umount", waar.string()});
        punten.erase(std::remove(punten.begin(), punten.end(), waar), punten.end());
    }

    hulp::TijdelijkeMap werk;
    fs::path beeld;
    std::vector<std::string> lussen;
    std::vector<fs::path> punten;
};

}  // namespace

TEST_F(ZelfdeOpslag, ElkeWegNaarHetBeeld) {
    fs::create_hard_link(beeld, werk / "harde-link.img");
    fs::create_symlink(beeld, werk / "link.img");
    fs::copy_file(beeld, werk / "kopie.img");
    std::string eerste = lus({}, beeld);
    std::string tweede = lus({}, werk / "harde-link.img");
    // A loop device keeps its backing inode when the name it was made through is gone.
    fs::create_hard_link(beeld, werk / "weg.img");
    std::string verweesd = lus({}, werk / "weg.img");
    fs::remove(werk / "weg.img");
    ASSERT_FALSE(eerste.empty() || tweede.empty() || verweesd.empty());

    const auto doel = opslag_van(beeld.string());
    ASSERT_FALSE(doel.empty());
    for (const std::string& weg : {(werk / "harde-link.img").string(), (werk / "link.img").string(), eerste, tweede, verweesd})
        EXPECT_TRUE(zelfde_opslag(opslag_van(weg), doel)) << weg;
    EXPECT_TRUE(zelfde_opslag(opslag_van(eerste), opslag_van(tweede)));
    EXPECT_FALSE(zelfde_opslag(opslag_van((werk / "kopie.img").string()), doel));
    EXPECT_FALSE(zelfde_opslag(opslag_van(werk.pad.string()), doel)) << "een map is geen beeld";
    EXPECT_TRUE(opslag_van((werk / "bestaat-niet").string()).empty());
    EXPECT_FALSE(zelfde_opslag({}, doel));
}

TEST_F(ZelfdeOpslag, PartitiesEnHunSchijf) {
    fs::path schijf = werk / "schijf.img";
    { std::ofstream(schijf).close(); }
    fs::resize_file(schijf, 8 * 1048576);
    auto tabel = hulp::voer_uit({"sh", "-c", "printf '2048,4096\\n6144,4096\\n' | sfdisk -q " + schijf.string()});
    ASSERT_EQ(tabel.status, 0) << tabel.fout;
    std::string heel = lus({"-P"}, schijf);
    ASSERT_FALSE(heel.empty());
    std::string p1 = heel + "p1", p2 = heel + "p2";
    // Without udev the kernel's own partition scan may leave no nodes; partx adds them.
    if (!fs::exists(p2)) hulp::voer_uit({"partx", "-a", heel});
    for (int i = 0; i < 50 && !fs::exists(p2); ++i) hulp::voer_uit({"sleep", "0.1"});
    ASSERT_TRUE(fs::exists(p1) && fs::exists(p2)) << "losetup -P maakte geen partities";
    // The same bytes as the first partition through a loop device with an offset, and a loop device
    // over the second half of the disk only.
    std::string als_p1 = lus({"--offset", std::to_string(2048 * 512), "--sizelimit", std::to_string(4096 * 512)}, schijf);
    std::string achter = lus({"--offset", std::to_string(6144 * 512)}, schijf);

    struct Geval {
        std::string a, b;
        bool zelfde;
    };
    for (const auto& g : std::vector<Geval>{{p1, heel, true},
                                            {p2, heel, true},
                                            {p1, p2, false},
                                            {p1, schijf.string(), true},
                                            {als_p1, p1, true},
                                            {als_p1, p2, false},
                                            {achter, p2, true},
                                            {achter, p1, false}}) {
        EXPECT_EQ(zelfde_opslag(opslag_van(g.a), opslag_van(g.b)), g.zelfde) << g.a << " en " << g.b;
    }
}

TEST_F(ZelfdeOpslag, WatOnderEenKoppelingLigt) {
    std::string eerste = lus({}, beeld);
    std::string tweede = lus({}, beeld);
    fs::path mnt = werk / "mnt";
    koppel(eerste, mnt);
    fs::create_hard_link(beeld, werk / "harde-link.img");

    // A folder that does not exist yet is judged by its nearest existing parent.
    const auto onder = opslag_onder((mnt / "nog" / "niet").string());
    for (const std::string& weg : {beeld.string(), (werk / "harde-link.img").string(), eerste, tweede})
        EXPECT_TRUE(zelfde_opslag(onder, opslag_van(weg))) << weg;
    EXPECT_FALSE(zelfde_opslag(opslag_onder(werk.pad.string()), opslag_van(beeld.string())))
        << "naast het beeld ligt niet op het beeld";
    for (const std::string& weg : {beeld.string(), (werk / "harde-link.img").string(), eerste, tweede})
        EXPECT_TRUE(opslag_in_gebruik(opslag_van(weg))) << weg;
    ontkoppel(mnt);
    for (const std::string& weg : {beeld.string(), eerste, tweede}) EXPECT_FALSE(opslag_in_gebruik(opslag_van(weg))) << weg;

    // ntfs-3g straight on the image file: its mount names the file.
    koppel(beeld.string(), mnt);
    EXPECT_TRUE(zelfde_opslag(opslag_onder(mnt.string()), opslag_van((werk / "harde-link.img").string())));
    EXPECT_TRUE(opslag_in_gebruik(opslag_van(tweede)));
    EXPECT_TRUE(opslag_in_gebruik(opslag_van((werk / "harde-link.img").string())));
}
