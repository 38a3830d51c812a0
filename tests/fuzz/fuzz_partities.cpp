// Partition tables from arbitrary bytes: no crash, no huge allocation, no hang.
#include <cstdint>
#include <vector>

#include "kern/partities.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(bytes)), size, "fuzz");
    auto lijst = kern::lees_partities(bron);
    (void)lijst;
    kern::bestandssysteem_van(std::span<const uint8_t>(data, size));
    return 0;
}
