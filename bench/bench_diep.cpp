// Deep-scan throughput against a plain sequential read of the same bytes in the same 8 MiB reads,
// and peak memory on a 2 GiB image and a sparse 20 GiB one.
//
//   bench_diep [werkmap] [fixturemap]
//
// Builds <werkmap>/diep-bench-2g.img (random bytes, a few hundred real files from the fixtures'
// geplant.lijst planted at block starts) and a sparse <werkmap>/diep-bench-20g.img, reads the first
// once so that it is page-cached, then times both passes nine times, alternating, and prints the
// best of each (blocks of 512 bytes, as on a source without NTFS; then also blocks of 4096).
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kern/bron.hpp"
#include "kern/carve/diep.hpp"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t MIB = 1048576;
constexpr int RONDEN = 9;

// User and system time of this thread so far, in seconds.
std::pair<double, double> cpu_tijd() {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    auto sec = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return {sec(r.ru_utime), sec(r.ru_stime)};
}

long piek_kib() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return r.ru_maxrss;
}

struct Geplant {
    std::vector<uint8_t> bytes;
    std::string woord;
};

std::vector<Geplant> lees_geplant(const fs::path& fixtures) {
    std::vector<Geplant> uit;
    std::ifstream lijst(fixtures / "geplant.lijst");
    std::string pad, woord;
    uint64_t plek, lengte;
    while (lijst >> pad >> plek >> lengte >> woord) {
        std::ifstream in(fixtures / pad, std::ios::binary);
        uit.push_back({std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}), woord});
    }
    return uit;
}

// 2 GiB of random bytes with the planted files spread over it; returns how many were planted.
size_t maak_beeld(const fs::path& pad, const std::vector<Geplant>& bestanden, uint64_t grootte) {
    std::ofstream uit(pad, std::ios::binary | std::ios::trunc);
    std::vector<uint8_t> stuk(8 * MIB);
    uint64_t toestand = 0x9E3779B97F4A7C15ULL;
    size_t geplant = 0;
    const uint64_t stap = 5 * MIB + 512 * 37;  // a planted file every ~5 MiB, at block starts
    uint64_t volgende = 4096;
    for (uint64_t pos = 0; pos < grootte; pos += stuk.size()) {
        for (size_t i = 0; i < stuk.size(); i += 8) {
            toestand ^= toestand << 13, toestand ^= toestand >> 7, toestand ^= toestand << 17;
            std::memcpy(stuk.data() + i, &toestand, 8);
        }
        while (!bestanden.empty() && volgende >= pos && volgende < pos + stuk.size()) {
            const auto& b = bestanden[geplant % bestanden.size()].bytes;
            uint64_t in_stuk = volgende - pos;
            if (in_stuk + b.size() > stuk.size()) break;  // keep every file inside one chunk
            std::copy(b.begin(), b.end(), stuk.begin() + static_cast<long>(in_stuk));
            ++geplant;
            volgende += stap;
        }
        if (volgende < pos + stuk.size()) volgende = pos + stuk.size() + 512;
        uit.write(reinterpret_cast<const char*>(stuk.data()), static_cast<long>(stuk.size()));
    }
    return geplant;
}

double gewone_lezing(const kern::Bron& bron) {
    std::vector<uint8_t> buffer(kern::LEESGROOTTE);
    auto begin = std::chrono::steady_clock::now();
    uint64_t som = 0;
    for (uint64_t pos = 0; pos < bron.lengte; pos += buffer.size()) {
        auto l = kern::lees_met_gaten(bron, pos, buffer);
        som += buffer[l.gedekt / 2];
    }
    auto sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (som == 1) std::puts("");
    return sec;
}

double diepe_lezing(const kern::Bron& bron, size_t& gevonden, uint64_t blok = 512) {
    std::atomic<bool> stop{false};
    uint32_t teller = 1;
    auto begin = std::chrono::steady_clock::now();
    auto lijst = kern::diepe_scan(bron, blok, nullptr, {}, stop, teller, [](kern::Voortgang, std::vector<kern::Vondst>) {});
    auto sec = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    gevonden = lijst.size();
    return sec;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path werk = argc > 1 ? argv[1] : fs::temp_directory_path();
    fs::path fixtures = argc > 2 ? argv[2] : fs::path(NORVI_BENCH_FIXTURES);
    auto bestanden = lees_geplant(fixtures);
    if (bestanden.empty()) fmt::print(stderr, "geen fixtures in {}: alleen willekeurige bytes\n", fixtures.string());

    const uint64_t grootte = 2048 * MIB;
    fs::path beeld = werk / "diep-bench-2g.img";
    size_t geplant = maak_beeld(beeld, bestanden, grootte);
    auto bron = kern::open_kopie(beeld.string());
    if (!bron) {
        fmt::print(stderr, "kan {} niet openen\n", beeld.string());
        return 1;
    }
    double warm = gewone_lezing(*bron);  // into the page cache
    (void)warm;

    // The machine may be shared: the passes alternate, and the best of each counts.
    double beste_gewoon = 1e9, beste_diep = 1e9;
    size_t gevonden = 0;
    long piek_voor = piek_kib();
    double cpu_gewoon[2] = {0, 0}, cpu_diep[2] = {0, 0};
    for (int i = 0; i < RONDEN; ++i) {
        auto [u0, s0] = cpu_tijd();
        beste_gewoon = std::min(beste_gewoon, gewone_lezing(*bron));
        auto [u1, s1] = cpu_tijd();
        beste_diep = std::min(beste_diep, diepe_lezing(*bron, gevonden));
        auto [u2, s2] = cpu_tijd();
        cpu_gewoon[0] += u1 - u0, cpu_gewoon[1] += s1 - s0;
        cpu_diep[0] += u2 - u1, cpu_diep[1] += s2 - s1;
    }
    long piek_2g = piek_kib();
    // With NTFS's usual 4096-byte clusters as blocks there are eight times fewer block starts.
    double beste_4k = 1e9;
    size_t gevonden_4k = 0;
    for (int i = 0; i < RONDEN; ++i) beste_4k = std::min(beste_4k, diepe_lezing(*bron, gevonden_4k, 4096));
    const double mb = static_cast<double>(grootte) / 1e6;
    fmt::print("2 GiB, {} geplant, {} gevonden\n", geplant, gevonden);
    fmt::print("gewone lezing: {:.0f} MB/s\n", mb / beste_gewoon);
    fmt::print("diepe scan:    {:.0f} MB/s\n", mb / beste_diep);
    fmt::print("verhouding:    {:.3f}\n", beste_gewoon / beste_diep);
    fmt::print("met blokken van 4096: {:.0f} MB/s, verhouding {:.3f} ({} gevonden, alleen op grenzen van 4096)\n", mb / beste_4k,
               beste_gewoon / beste_4k, gevonden_4k);
    fmt::print("processortijd per ronde (gebruiker + systeem): gewoon {:.1f} + {:.1f} ms, diep {:.1f} + {:.1f} ms\n",
               cpu_gewoon[0] * 1000 / RONDEN, cpu_gewoon[1] * 1000 / RONDEN, cpu_diep[0] * 1000 / RONDEN,
               cpu_diep[1] * 1000 / RONDEN);

    fs::path schaars = werk / "diep-bench-20g.img";
    {
        std::ofstream maak(schaars, std::ios::binary | std::ios::trunc);
    }
    fs::resize_file(schaars, 20480 * MIB);
    auto groot = kern::open_kopie(schaars.string());
    if (groot) {
        size_t n = 0;
        double sec = diepe_lezing(*groot, n);
        fmt::print("20 GiB schaars: {:.0f} MB/s, {} gevonden\n", 20480.0 * MIB / 1e6 / sec, n);
    }
    long piek_20g = piek_kib();
    fmt::print("piekgeheugen: {} KiB voor, {} KiB na 2 GiB, {} KiB na 20 GiB\n", piek_voor, piek_2g, piek_20g);
    fs::remove(beeld);
    fs::remove(schaars);
    return 0;
}
