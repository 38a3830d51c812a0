#pragma once
// Files deleted into a recycle bin: still whole, read from the bin's own file. The Windows bins of the
// local drives ("$Recycle.Bin" with "$I" index and "$R" item pairs) and the recycle folders of
// network storage.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kern/bytes.hpp"
#include "kern/mod.hpp"

namespace kern {

// The largest "$I" file worth reading: the version-2 header and a path of 32,768 UTF-16 units.
inline constexpr size_t GROOTSTE_INDEX = 28 + 65536;

// What an index file says about its item.
struct PrullenbakIndex {
    uint64_t grootte = 0;
    int64_t verwijderd = 0;  // seconds since 1970; 0 when the file time is 0
    std::string pad;         // the former full path, as Windows wrote it
};

// Reads a "$I" file's bytes (version 1 or 2, at least 28 bytes); nothing otherwise.
std::optional<PrullenbakIndex> lees_index(Bytes data);

// The recycle bins of every local drive, handed to the melder in one report.
void lees_prullenbakken(const ScanMelder& melder);

// Appends every file below map (down to 40 folder levels) to uit; links are listed, not followed.
void nas_prullenbak(const std::string& map, const std::string& grondmap, const std::string& label,
                    std::vector<Vondst>& uit, const std::atomic<bool>& stop, uint32_t diepte);

struct MapScanTelling {
    uint64_t prullenbakken = 0;  // recycle folders found
    uint64_t momentopnamen = 0;  // snapshots walked
};

// The folder scan of a network folder: the recycle folders in it and in its parent, then its snapshots.
MapScanTelling doorzoek_map(const std::string& pad, const std::atomic<bool>& stop, const ScanMelder& melder);

}  // namespace kern
