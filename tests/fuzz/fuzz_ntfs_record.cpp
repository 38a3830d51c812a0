// One file record from arbitrary bytes: the update-sequence repair, the attribute walk and the run-list
// decoder must neither crash nor read outside the record, whatever its lengths claim.
#include <cstdint>
#include <vector>

#include "kern/ntfs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::vector<uint8_t> record(data, data + size);
    kern::fixups_toepassen(record);
    // The attribute walk runs on repaired and unrepaired records alike: it must hold on both.
    for (const auto& a : kern::attributen(record)) (void)a.stukken.size();
    (void)kern::attributen(std::vector<uint8_t>(data, data + size));
    (void)kern::lees_runlijst(std::span<const uint8_t>(data, size));
    return 0;
}
