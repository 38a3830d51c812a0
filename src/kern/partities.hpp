#pragma once
// The partitions of a disk or image: MBR primaries, a GPT behind a protective MBR, or one
// whole-volume entry when sector 0 is itself a boot sector.
#include <cstdint>
#include <string>
#include <vector>

#include "kern/bron.hpp"

namespace kern {

struct Partitie {
    uint32_t nr = 0;  // 1-based slot (empty slots count); 0 for a whole volume
    uint64_t begin = 0;
    uint64_t lengte = 0;
    std::string soort;            // "MBR 0x07", the GPT name, "GPT", or "geheel"
    std::string bestandssysteem;  // of the partition's first sector
    bool operator==(const Partitie&) const = default;
};

// Never fails: every read error is absorbed (an unreadable sector 0 gives an empty list).
std::vector<Partitie> lees_partities(const Bron& bron);

}  // namespace kern
