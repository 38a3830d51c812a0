// Overwriting in place and the read-back check against the raw operations on the same bytes:
// overschrijf with 1 and 3 passes against a plain loop writing the same passes with O_DSYNC plus a
// plain O_DIRECT read, and controleer against a plain O_DIRECT read.
//
//   veilig_bench [folder] [MiB] [controle]     (default: /var/tmp, 1024; "controle": only the check)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kern/veilig.hpp"
#include "platform/schrijven.hpp"

namespace {

constexpr size_t MIB = 1048576;
using Klok = std::chrono::steady_clock;

double seconden(Klok::time_point begin) { return std::chrono::duration<double>(Klok::now() - begin).count(); }

void maak(const std::string& pad, size_t mib) {
    int fd = open(pad.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<uint8_t> buf(MIB, 0x5A);
    for (size_t i = 0; i < mib; ++i)
        if (write(fd, buf.data(), buf.size()) != static_cast<ssize_t>(buf.size())) std::abort();
    fsync(fd);
    close(fd);
}

// The plain loop: n passes of 1 MiB writes with O_DSYNC, each pass flushed.
double ruw_schrijven(const std::string& pad, size_t mib, uint32_t n) {
    auto begin = Klok::now();
    int fd = open(pad.c_str(), O_WRONLY | O_DSYNC);
    std::vector<uint8_t> buf(MIB, 0);
    for (uint32_t p = 0; p < n; ++p) {
        for (size_t i = 0; i < mib; ++i)
            if (pwrite(fd, buf.data(), MIB, static_cast<off_t>(i * MIB)) != static_cast<ssize_t>(MIB)) std::abort();
        fdatasync(fd);
    }
    close(fd);
    return seconden(begin);
}

double ruw_lezen(const std::string& pad, size_t mib) {
    auto begin = Klok::now();
    int fd = open(pad.c_str(), O_RDONLY | O_DIRECT);
    if (fd < 0) std::abort();
    platform::UitgelijndeBuffer buf(MIB);
    for (size_t i = 0; i < mib; ++i)
        if (pread(fd, buf.data(), MIB, static_cast<off_t>(i * MIB)) != static_cast<ssize_t>(MIB)) std::abort();
    close(fd);
    return seconden(begin);
}

}  // namespace

int main(int argc, char** argv) {
    std::string map = argc > 1 ? argv[1] : "/var/tmp";
    size_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    std::string pad = map + "/norvi-veilig-bench.bin";
    double mb = static_cast<double>(mib) * MIB / 1e6;
    std::printf("bestand %s, %zu MiB\n", pad.c_str(), mib);

    // Each figure is the best of three runs, taken in turns, so that a busy machine favours neither.
    constexpr int RONDES = 3;
    const bool alleen_controle = argc > 3 && std::string(argv[3]) == "controle";
    for (uint32_t n : {1u, 3u}) {
        if (alleen_controle) break;
        double ruw = 1e9, eigen = 1e9;
        for (int ronde = 0; ronde < RONDES; ++ronde) {
            maak(pad, mib);
            ruw = std::min(ruw, ruw_schrijven(pad, mib, n) + ruw_lezen(pad, mib));
            maak(pad, mib);
            auto begin = Klok::now();
            auto uit = kern::overschrijf(pad, n, 4096);
            eigen = std::min(eigen, seconden(begin));
            if (!uit) {
                std::printf("overschrijf faalde: %s\n", uit.error().c_str());
                return 1;
            }
        }
        std::printf("overschrijf %u pas(sen) + controle: %.2f s (%.0f MB/s per pas)  ruw O_DSYNC + O_DIRECT: %.2f s  "
                    "verhouding %.2fx\n",
                    n, eigen, mb * (n + 1) / eigen, ruw, ruw / eigen);
    }

    maak(pad, mib);
    auto zaad = kern::nieuw_zaad();
    {
        // A file that holds the last of 3 passes, for the check to compare against.
        int fd = open(pad.c_str(), O_WRONLY);
        std::vector<uint8_t> buf(MIB);
        for (size_t i = 0; i < mib; ++i) {
            kern::vul_patroon(buf, 2, 3, zaad, i);
            if (pwrite(fd, buf.data(), MIB, static_cast<off_t>(i * MIB)) != static_cast<ssize_t>(MIB)) std::abort();
        }
        fsync(fd);
        close(fd);
    }
    double ruw = 1e9, eigen = 1e9;
    tl::expected<bool, std::string> uit = false;
    for (int ronde = 0; ronde < RONDES; ++ronde) {
        ruw = std::min(ruw, ruw_lezen(pad, mib));
        auto begin = Klok::now();
        uit = kern::controleer(pad, mib * MIB, 3, zaad);
        eigen = std::min(eigen, seconden(begin));
    }
    std::printf("controleer (3 passen, gegenereerd patroon): %.2f s (%.0f MB/s, rechtstreeks %s)  ruw O_DIRECT: %.2f s "
                "(%.0f MB/s)  verhouding %.2fx\n",
                eigen, mb / eigen, uit && *uit ? "ja" : "nee", ruw, mb / ruw, ruw / eigen);
    unlink(pad.c_str());
    return 0;
}
