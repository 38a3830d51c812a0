// The remnant wipe over an arbitrary volume image with arbitrary runs: it may only write inside the
// image (which never grows), never hangs on absurd cluster ranges, and never crashes.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kern/bytes.hpp"
#include "kern/ntfs.hpp"
#include "kern/wis.hpp"

namespace {

constexpr size_t KOP = 1 + 3 * 16 + 16;  // passes, three runs, one carved span
constexpr size_t GROOTSTE_BEELD = 8 * 1048576;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < KOP || size - KOP > GROOTSTE_BEELD) return 0;
    // The parameters come last, so that a volume image as seed stays a volume image.
    const uint8_t* beeld = data;
    const size_t lengte = size - KOP;
    kern::Bytes kop(data + lengte, KOP);

    int fd = memfd_create("fuzz_wis", MFD_CLOEXEC);
    if (fd < 0) return 0;
    platform::Bestand handvat(fd);
    for (size_t klaar = 0; klaar < lengte;) {
        ssize_t n = pwrite(fd, beeld + klaar, lengte - klaar, static_cast<off_t>(klaar));
        if (n <= 0) return 0;
        klaar += static_cast<size_t>(n);
    }

    std::vector<kern::Vondst> vondsten;
    kern::Vondst runs;
    runs.naam = "runs";
    kern::Stukken stukken;
    for (size_t i = 0; i < 3; ++i)
        stukken.stukken.push_back({true, kern::lees_u64_le(kop, 1 + 16 * i), kern::lees_u64_le(kop, 9 + 16 * i)});
    runs.inhoud = stukken;
    vondsten.push_back(runs);
    kern::Vondst span;
    span.naam = "span";
    span.inhoud = kern::Reeks{kern::lees_u64_le(kop, 49), kern::lees_u64_le(kop, 57)};
    vondsten.push_back(span);

    // What the quick scan of the image finds, too.
    std::vector<uint8_t> kopie(beeld, beeld + lengte);
    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(kopie)), lengte, "fuzz");
    if (auto volume = kern::ntfs_open(bron)) {
        std::atomic<bool> stop{false};
        auto lijst = kern::snelle_scan(*volume, bron, false, stop, [](kern::Voortgang, std::vector<kern::Vondst>) {});
        for (auto& v : lijst) vondsten.push_back(std::move(v));
    }

    auto uit = kern::wis_restanten(handvat, lengte, std::nullopt, vondsten, kop[0] % 8);
    (void)uit;
    struct stat st {};
    if (fstat(fd, &st) != 0 || static_cast<size_t>(st.st_size) != lengte) std::abort();
    return 0;
}
