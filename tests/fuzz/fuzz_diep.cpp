// The whole deep-scan walk over a small image: the first byte picks the block size and whether a
// bitmap of free clusters (the next 16 bytes) limits the walk; the bytes themselves are the source.
#include <atomic>
#include <memory>
#include <vector>

#include "kern/carve/diep.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n < 17) return 0;
    const uint64_t blok = 512ULL << (data[0] % 4);
    std::vector<uint8_t> bitmap(data + 1, data + 17);
    std::vector<uint8_t> bytes(data, data + n);
    kern::Bron bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(bytes)), n, "fuzz");
    kern::VrijeClusters vrij{bitmap, 512};
    std::atomic<bool> stop{false};
    uint32_t teller = 1;
    kern::BekendePlekken bekend;
    if (data[0] & 0x10) bekend.insert(blok);
    size_t gemeld = 0;
    auto lijst = kern::diepe_scan(bron, blok, (data[0] & 0x80) ? &vrij : nullptr, bekend, stop, teller,
                                  [&](kern::Voortgang, std::vector<kern::Vondst> partij) { gemeld += partij.size(); });
    if (gemeld != lijst.size()) __builtin_trap();
    for (const auto& v : lijst)
        if (*v.plek + v.grootte > n) __builtin_trap();  // nothing ends beyond the source
    return 0;
}
