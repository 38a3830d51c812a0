// A restore job on a pool of writers against the same results restored one after another: the lines,
// names, bytes, holes and times must not depend on how many writers there are or which finished first.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include <fmt/format.h>

#include "hulp/hulp.hpp"
#include "kern/herstel.hpp"
#include "ntfs_hulp.hpp"

namespace {

namespace fs = std::filesystem;

// The copy's bytes, with a stretch that cannot be read, and optionally a gate: the first read at the
// gate's position waits until enough other reads have finished, so that the result it belongs to
// finishes after results told later.
class ProefBestand final : public kern::BronBestand {
public:
    ProefBestand(std::shared_ptr<kern::BronBestand> echt, uint64_t stuk_van, uint64_t stuk_tot)
        : echt_(std::move(echt)), stuk_van_(stuk_van), stuk_tot_(stuk_tot) {}
    bool met_slot() const override { return false; }

    tl::expected<size_t, kern::OsFout> lees(uint64_t pos, std::span<uint8_t> buf) override {
        if (pos < stuk_tot_ && pos + buf.size() > stuk_van_) return tl::unexpected(platform::fout_van_code(EIO));
        std::unique_lock slot(gate_slot_);
        if (poort_wacht_ && pos == poort_pos_) {
            poort_wacht_ = false;
            // Bounded, so that a fault in the pool fails the test instead of hanging it.
            poort_door_telling_ = poort_open_.wait_for(slot, std::chrono::seconds(20), [&] { return anderen_ >= poort_na_; });
        }
        slot.unlock();
        auto n = echt_->lees(pos, buf);
        slot.lock();
        ++anderen_;
        poort_open_.notify_all();
        return n;
    }

    void zet_poort(uint64_t pos, size_t na) {
        std::lock_guard slot(gate_slot_);
        poort_wacht_ = true;
        poort_pos_ = pos;
        poort_na_ = na;
        anderen_ = 0;
        poort_door_telling_ = false;
    }
    bool poort_door_telling() {
        std::lock_guard slot(gate_slot_);
        return poort_door_telling_;
    }

private:
    std::shared_ptr<kern::BronBestand> echt_;
    uint64_t stuk_van_, stuk_tot_;
    std::mutex gate_slot_;
    std::condition_variable poort_open_;
    bool poort_wacht_ = false, poort_door_telling_ = false;
    uint64_t poort_pos_ = 0;
    size_t poort_na_ = 0, anderen_ = 0;
};

// Every entry below the folder: kind, length, bytes, the map of its data and holes, and its time when
// one was set (a time of writing differs from run to run).
std::map<std::string, std::string> boom(const fs::path& wortel, int64_t gezet_voor) {
    std::map<std::string, std::string> uit;
    for (const auto& e : fs::recursive_directory_iterator(wortel)) {
        const std::string naam = fs::relative(e.path(), wortel).string();
        if (e.is_symlink()) {
            uit[naam] = "link " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            uit[naam] = "map";
        } else {
            struct stat st {};
            EXPECT_EQ(::lstat(e.path().c_str(), &st), 0);
            std::string tekst = fmt::format("{} bytes, sha {}, tijd {}", st.st_size, hulp::sha256(e.path()),
                                            st.st_mtim.tv_sec < gezet_voor ? std::to_string(st.st_mtim.tv_sec) : "bij schrijven");
            int fd = ::open(e.path().c_str(), O_RDONLY);
            for (off_t pos = 0; pos < st.st_size;) {
                off_t data = ::lseek(fd, pos, SEEK_DATA);
                if (data < 0) break;
                off_t gat = ::lseek(fd, data, SEEK_HOLE);
                tekst += fmt::format(", data {}-{}", data, gat);
                pos = gat;
            }
            ::close(fd);
            uit[naam] = tekst;
        }
    }
    return uit;
}

struct Afloop {
    std::vector<std::string> regels;
    std::map<std::string, std::string> boom;
};

// The target as every run finds it: a file where a result's name is, a file where a folder must be.
void bereid_doel(const fs::path& doel) {
    hulp::schrijf_bestand(doel / "leesmij.txt", {'o', 'u', 'd'});
    hulp::schrijf_bestand(doel / "blok", {'b'});
}

std::string regel(const fs::path& doel, const kern::Vondst& v, const kern::HerstelUitslag& t) {
    if (!t) return fmt::format("FOUT {}: {}", v.naam, t.error());
    return fmt::format("OK {} ({} bytes, slecht {}, nul {})", fs::relative(t->pad, doel).string(), t->bytes, t->slecht, t->nul);
}

// One result after another through herstel_naar_map, the first `tot` of them.
Afloop een_voor_een(const std::optional<kern::Bron>& bron, const std::vector<kern::Vondst>& lijst, size_t tot, int64_t begin) {
    hulp::TijdelijkeMap doel;
    bereid_doel(doel.pad);
    Afloop a;
    kern::VrijeNamen namen;
    for (size_t i = 0; i < tot; ++i) a.regels.push_back(regel(doel.pad, lijst[i], kern::herstel_naar_map(bron, lijst[i], doel.pad.string(), true, &namen)));
    a.boom = boom(doel.pad, begin);
    return a;
}

Afloop met_ploeg(const std::optional<kern::Bron>& bron, const std::vector<kern::Vondst>& lijst, unsigned schrijvers,
                 size_t stop_bij, int64_t begin) {
    hulp::TijdelijkeMap doel;
    bereid_doel(doel.pad);
    Afloop a;
    size_t gevraagd = 0;
    size_t verteld = kern::herstel_alle(
        bron, lijst, doel.pad.string(), true, schrijvers,
        [&](size_t i) {
            EXPECT_EQ(i, gevraagd++);
            return i < stop_bij;
        },
        [&](size_t i, const kern::HerstelUitslag& t) {
            EXPECT_EQ(i, a.regels.size());
            a.regels.push_back(regel(doel.pad, lijst[i], t));
        });
    EXPECT_EQ(verteld, a.regels.size());
    a.boom = boom(doel.pad, begin);
    return a;
}

TEST(HerstelAlle, VeleSchrijversGevenWatEenVoorEenGeeft) {
    const fs::path beeld = hulp::fixture("ntfs-gewist.img");
    auto heel = ntfs_hulp::open_beeld(beeld);
    auto scan = ntfs_hulp::scan(heel, true);
    ASSERT_GT(scan.vondsten.size(), 30u);

    // The restore reads a copy that ends inside one file, with an unreadable stretch across others.
    const auto* kapot = ntfs_hulp::zoek(scan.vondsten, "Jaarverslag van de vereniging.txt");
    const auto* gekapt = ntfs_hulp::zoek(scan.vondsten, "verloren.bin");
    ASSERT_TRUE(kapot && kapot->plek && gekapt && gekapt->plek);
    hulp::TijdelijkeMap werk;
    fs::copy_file(beeld, werk / "kort.img");
    fs::resize_file(werk / "kort.img", *gekapt->plek + 5000);
    auto kort = ntfs_hulp::open_beeld(werk / "kort.img");
    auto proef = std::make_shared<ProefBestand>(kort.bestand, *kapot->plek, *kapot->plek + 5 * 4096 + 100);
    const kern::Bron bron = kern::bron_uit(proef, kort.lengte, "kort");

    // The whole volume first, as one large carved span: it is told first but, held at its first
    // read, finishes after many of the small ones behind it.
    std::vector<kern::Vondst> lijst;
    kern::Vondst groot;
    groot.naam = "groot.bin";
    groot.map = "\\";
    groot.grootte = heel.lengte;
    groot.gewijzigd = 1500000000;
    groot.inhoud = kern::Reeks{0, heel.lengte};
    lijst.push_back(groot);
    // Every result three times: names taken by the earlier rounds, and by the target's own file.
    for (int ronde = 0; ronde < 3; ++ronde) lijst.insert(lijst.end(), scan.vondsten.begin(), scan.vondsten.end());
    // Results that end in a message at the claim, in the writer, or that a claim copies whole.
    hulp::TijdelijkeMap los;
    fs::create_directories(los / "sub");
    hulp::schrijf_bestand(los / "sub" / "a.txt", {'a'});
    fs::last_write_time(los / "sub" / "a.txt", fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    auto extra = [&](std::string map, std::string naam, kern::Inhoud inhoud) {
        kern::Vondst v;
        v.map = std::move(map);
        v.naam = std::move(naam);
        v.gewijzigd = 1400000000;
        v.inhoud = std::move(inhoud);
        lijst.insert(lijst.begin() + static_cast<long>(lijst.size() / 2), v);
    };
    extra("\\blok", "x.txt", kern::InTabel{{'x'}});
    extra("\\", "versleuteld.doc", kern::Melding{"versleuteld"});
    extra("\\", "weg.txt", kern::Pad{(los / "ontbreekt").string()});
    extra("\\docs", "Map", kern::Pad{los.pad.string()});
    extra("\\docs", "a?b.txt", kern::InTabel{{'q'}});

    const int64_t begin = ::time(nullptr) - 3600;
    const Afloop verwacht = een_voor_een(bron, lijst, lijst.size(), begin);
    // The set shows what it is meant to: unreadable pieces, numbered names, messages, holes.
    auto met = [&](const std::string& stuk) {
        return std::any_of(verwacht.regels.begin(), verwacht.regels.end(), [&](const std::string& r) { return r.find(stuk) != std::string::npos; });
    };
    EXPECT_TRUE(met("OK docs/Jaarverslag van de vereniging.txt (6000 bytes, slecht 2, nul true)")) << "the stretch";
    EXPECT_TRUE(met("OK [verloren map]/verloren.bin (15000 bytes, slecht 3, nul false)")) << "the cut";
    EXPECT_TRUE(met("leesmij (2).txt") && met("leesmij (4).txt"));
    EXPECT_TRUE(met("FOUT x.txt: Kan map niet maken: ") && met("FOUT versleuteld.doc: versleuteld") && met("FOUT weg.txt: "));
    EXPECT_EQ(verwacht.boom.at("docs/Map/sub/a.txt").find("tijd bij schrijven"), std::string::npos);
    EXPECT_NE(verwacht.boom.at("ijl.bin").find(", data "), std::string::npos);
    EXPECT_EQ(verwacht.boom.at("ijl.bin").find(", data 0-4194304"), std::string::npos) << "holes kept";

    for (unsigned schrijvers : {1u, 8u}) {
        SCOPED_TRACE(schrijvers);
        if (schrijvers > 1) proef->zet_poort(0, 40);
        const Afloop a = met_ploeg(bron, lijst, schrijvers, SIZE_MAX, begin);
        EXPECT_EQ(a.regels, verwacht.regels);
        EXPECT_EQ(a.boom, verwacht.boom);
        if (schrijvers > 1) {
            EXPECT_TRUE(proef->poort_door_telling()) << "the large file finished after others";
        }
    }

    // A stop before result 60: nothing from there on is begun, everything before it is whole.
    const Afloop tot_stop = een_voor_een(bron, lijst, 60, begin);
    for (unsigned schrijvers : {1u, 8u}) {
        SCOPED_TRACE(schrijvers);
        const Afloop a = met_ploeg(bron, lijst, schrijvers, 60, begin);
        EXPECT_EQ(a.regels, tot_stop.regels);
        EXPECT_EQ(a.boom, tot_stop.boom);
    }
}

}  // namespace
