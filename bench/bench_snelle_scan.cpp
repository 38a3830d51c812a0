// Quick scan and restore speed on a volume of 100,000 files:
//   - snelle_scan against reading the same file-table bytes raw in the same 4 MiB batches;
//   - files per second and the peak memory of the scan, with the folders and candidates it held;
//   - herstel_naar_map against a plain copy of the same bytes (the same runs read, written to new files
//     in the same folders).
// Each is measured with a warm page cache (best of three) and a cold one (the image's pages dropped).
//
//   bench_snelle_scan [volume.img]
// Without an argument the volume of bench/bouw_bench_ntfs.sh is used (it builds it once, as root).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "kern/herstel.hpp"
#include "kern/ntfs.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t PARTIJ = 4194304;

std::string beeld_pad;

void vergeet_cache() {
    int fd = ::open(beeld_pad.c_str(), O_RDONLY);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double meet_ms(const std::function<void()>& werk) {
    auto begin = std::chrono::steady_clock::now();
    werk();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}

struct Tijden {
    double warm = 1e300, koud = 0;
};

Tijden meet(const std::function<void()>& voor, const std::function<void()>& werk) {
    Tijden t;
    voor();
    vergeet_cache();
    t.koud = meet_ms(werk);
    for (int i = 0; i < 3; ++i) {
        voor();
        t.warm = std::min(t.warm, meet_ms(werk));
    }
    return t;
}

uint64_t status_kib(const char* veld) {
    std::ifstream in("/proc/self/status");
    std::string regel;
    while (std::getline(in, regel))
        if (regel.rfind(veld, 0) == 0) return std::strtoull(regel.c_str() + std::strlen(veld), nullptr, 10);
    return 0;
}

void zet_piek_terug() {
    std::ofstream uit("/proc/self/clear_refs");
    uit << "5";
}

// The file table's bytes read as the walk reads them: 4 MiB of records at a time, run by run.
uint64_t lees_ruw(const kern::NtfsVolume& v, const kern::Bron& bron) {
    std::vector<uint8_t> buffer(PARTIJ);
    uint64_t over = v.mft_grootte, gelezen = 0;
    for (const kern::Stuk& s : v.mft_stukken) {
        uint64_t pos = s.lcn * v.clustergrootte, lengte = std::min(s.aantal * v.clustergrootte, over);
        over -= lengte;
        for (uint64_t o = 0; o < lengte; o += PARTIJ) {
            auto n = kern::lees_op(bron, pos + o, std::span<uint8_t>(buffer).first(std::min(PARTIJ, lengte - o)));
            if (n) gelezen += *n;
        }
    }
    return gelezen;
}

// A plain copy of a result's bytes: its runs read and written to a new file, no checks, no names.
void kopieer_ruw(const kern::Bron& bron, const kern::Vondst& v, const fs::path& doel, std::vector<uint8_t>& buffer) {
    int fd = ::open(doel.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (const auto* t = std::get_if<kern::InTabel>(&v.inhoud)) {
        (void)!::write(fd, t->bytes.data(), t->bytes.size());
    } else if (const auto* s = std::get_if<kern::Stukken>(&v.inhoud)) {
        uint64_t over = s->grootte;
        for (const auto& stuk : s->stukken) {
            uint64_t lengte = std::min(stuk.aantal * s->clustergrootte, over);
            over -= lengte;
            for (uint64_t o = 0; o < lengte; o += buffer.size()) {
                size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), lengte - o));
                (void)kern::lees_op(bron, stuk.lcn * s->clustergrootte + o, std::span<uint8_t>(buffer).first(n));
                (void)!::write(fd, buffer.data(), n);
            }
        }
    }
    ::close(fd);
}

void vergelijk_herstel(const char* wat, const kern::Bron& bron, const std::vector<const kern::Vondst*>& lijst) {
    uint64_t bytes = 0;
    for (const auto* v : lijst) bytes += v->grootte;
    fs::path tmp = fs::temp_directory_path() / fmt::format("norvi-bench-herstel-{}", ::getpid());
    auto leeg = [&] {
        fs::remove_all(tmp);
        fs::create_directories(tmp);
    };
    std::vector<uint8_t> buffer(PARTIJ);
    // The copy writes the same files into the same folders (each folder made once).
    auto kopie = meet(leeg, [&] {
        std::set<std::string> gemaakt;
        for (const auto* v : lijst) {
            std::string map = v->map;
            std::replace(map.begin(), map.end(), '\\', '/');
            if (gemaakt.insert(map).second) fs::create_directories(tmp.string() + map);
            kopieer_ruw(bron, *v, tmp.string() + map + "/" + v->naam, buffer);
        }
    });
    auto herstel = meet(leeg, [&] {
        for (const auto* v : lijst) (void)kern::herstel_naar_map(bron, *v, tmp.string(), true);
    });
    fs::remove_all(tmp);
    auto mbs = [&](double ms) { return bytes / 1048576.0 / (ms / 1000); };
    fmt::print("herstel {}: {} bestanden, {:.1f} MiB\n", wat, lijst.size(), bytes / 1048576.0);
    fmt::print("  warm: herstel {:.0f} ms ({:.0f} MiB/s, {:.0f} bestanden/s), kopie {:.0f} ms ({:.0f} MiB/s); "
               "herstel/kopie doorvoer {:.2f}x (doel >= 0.9x)\n",
               herstel.warm, mbs(herstel.warm), lijst.size() / (herstel.warm / 1000), kopie.warm, mbs(kopie.warm),
               kopie.warm / herstel.warm);
    fmt::print("  koud: herstel {:.0f} ms, kopie {:.0f} ms; herstel/kopie doorvoer {:.2f}x\n", herstel.koud, kopie.koud,
               kopie.koud / herstel.koud);
}

}  // namespace

int main(int argc, char** argv) {
    const char* cache = std::getenv("NORVI_BENCH_CACHE");
    const char* thuis = std::getenv("HOME");
    beeld_pad = argc > 1 ? argv[1]
                         : (cache ? fs::path(cache) : fs::path(thuis ? thuis : "/tmp") / ".cache/norvi-bench") / "ntfs-100k.img";
    if (!fs::exists(beeld_pad)) {
        fmt::print(stderr, "{} ontbreekt: maak het met bash bench/bouw_bench_ntfs.sh (als root)\n", beeld_pad);
        return 1;
    }
    auto bron = kern::open_kopie(beeld_pad);
    if (!bron) return 1;
    auto volume = kern::ntfs_open(*bron);
    if (!volume) {
        fmt::print(stderr, "{}\n", volume.error());
        return 1;
    }
    uint64_t records = volume->mft_grootte / volume->recordgrootte;
    fmt::print("volume: {} ({:.0f} MiB), {} records van {} bytes, bestandstabel {:.1f} MiB in {} runs\n", beeld_pad,
               bron->lengte / 1048576.0, records, volume->recordgrootte, volume->mft_grootte / 1048576.0,
               volume->mft_stukken.size());

    auto ruw = meet([] {}, [&] { lees_ruw(*volume, *bron); });
    std::atomic<bool> stop{false};
    std::vector<kern::Vondst> vondsten;
    auto niets = [](kern::Voortgang, std::vector<kern::Vondst>) {};
    auto scan = meet([&] { vondsten.clear(); }, [&] { vondsten = kern::snelle_scan(*volume, *bron, false, stop, niets); });

    // The same walk and judgement without the bitmap: no first-cluster reads, so what remains is the
    // parsing of the file table and the building of the results.
    kern::NtfsVolume zonder_bitmap = *volume;
    zonder_bitmap.bitmap.reset();
    auto kaal = meet([&] { vondsten.clear(); },
                     [&] { vondsten = kern::snelle_scan(zonder_bitmap, *bron, false, stop, niets); });

    vondsten.clear();
    vondsten.shrink_to_fit();
    uint64_t rss_voor = status_kib("VmRSS:");
    zet_piek_terug();
    vondsten = kern::snelle_scan(*volume, *bron, false, stop, niets);
    uint64_t piek = status_kib("VmHWM:");

    fmt::print("snelle_scan: {} gevonden\n", vondsten.size());
    fmt::print("  warm: scan {:.1f} ms, ruw lezen {:.1f} ms; scan/ruw {:.2f}x (doel <= 1.5x); {:.0f} records/s\n", scan.warm,
               ruw.warm, scan.warm / ruw.warm, records / (scan.warm / 1000));
    fmt::print("  koud: scan {:.1f} ms, ruw lezen {:.1f} ms; scan/ruw {:.2f}x; {:.0f} records/s\n", scan.koud, ruw.koud,
               scan.koud / ruw.koud, records / (scan.koud / 1000));
    fmt::print("  zonder de inhoudscontrole (geen bitmap): warm {:.1f} ms ({:.2f}x), koud {:.1f} ms ({:.2f}x)\n", kaal.warm,
               kaal.warm / ruw.warm, kaal.koud, kaal.koud / ruw.koud);
    fmt::print("  piekgeheugen van de scan: {:.1f} MiB boven {:.1f} MiB (de partijbuffer is 4 MiB; de rest zijn mappen en "
               "kandidaten; het volume is {:.0f} MiB)\n",
               (piek > rss_voor ? piek - rss_voor : 0) / 1024.0, rss_voor / 1024.0, bron->lengte / 1048576.0);

    std::vector<const kern::Vondst*> klein, groot;
    for (const auto& v : vondsten)
        if (v.staat == kern::Staat::Goed) (v.grootte >= 1048576 ? groot : klein).push_back(&v);
    vergelijk_herstel("kleine bestanden", *bron, klein);
    vergelijk_herstel("grote bestanden", *bron, groot);
    return 0;
}
