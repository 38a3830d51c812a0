#pragma once
// An NTFS volume as the scans and the remnant wipe need it, the record-level tools (update-sequence
// repair, attribute parser, run-list decoder), and the quick scan over the file table.
//
// All offsets are relative to the Bron, which for NTFS is the volume: a whole drive or a partition
// window. Everything is read through lees_op; every offset and length taken from a record is checked.
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "kern/bron.hpp"
#include "kern/mod.hpp"

namespace kern {

struct NtfsVolume {
    StukLijst mft_stukken;                       // runs of the file table's unnamed data stream
    std::optional<std::vector<uint8_t>> bitmap;  // absent when it could not be loaded
    uint64_t sectorgrootte = 0;
    uint64_t clustergrootte = 0;  // 1 .. 2 MiB
    uint64_t recordgrootte = 0;   // 256 .. 64 KiB
    uint64_t clusters = 0;        // total sectors / sectors per cluster
    uint64_t mft_grootte = 0;     // data size of the file table in bytes
};

// One attribute of a file record.
struct Attribuut {
    std::vector<uint8_t> waarde;  // resident value; empty for non-resident or out-of-bounds values
    StukLijst stukken;            // decoded run list of a non-resident attribute
    uint64_t start_vcn = 0;
    uint64_t grootte = 0;  // data size (meaningful in the piece that starts at VCN 0)
    uint64_t geldig = 0;   // initialised size
    uint32_t code = 0;     // 0x10 standard information, 0x20 list, 0x30 file name, 0x80 data
    uint16_t vlaggen = 0;  // 0x0001 compressed, 0x4000 encrypted
    bool niet_resident = false;
    bool naamloos = false;
    bool runlijst_beschadigd = false;  // the run list's cluster numbers ran out of range
};

inline constexpr uint32_t ATTR_STANDAARD = 0x10;
inline constexpr uint32_t ATTR_LIJST = 0x20;
inline constexpr uint32_t ATTR_NAAM = 0x30;
inline constexpr uint32_t ATTR_DATA = 0x80;

// Checks the boot sector, reads file record 0 and loads the bitmap. The messages are fixed texts:
// "Kan de schijf niet lezen: {}", "Geen NTFS", "Ongeldige NTFS-opstartsector",
// "Ongeldige MFT-recordgrootte", the read error's text, "MFT-record 0 is beschadigd",
// "Kan de MFT niet vinden".
tl::expected<NtfsVolume, std::string> ntfs_open(const Bron& bron);

// Repairs one file record in place from its update-sequence array; false when it is not a valid
// FILE record or a stride was torn (the record may then be partly changed and must not be used).
bool fixups_toepassen(std::span<uint8_t> record);

// The attributes of a repaired record, in record order.
std::vector<Attribuut> attributen(std::span<const uint8_t> record);

// A decoded run list; beschadigd when the running cluster number left the 64-bit range.
struct RunLijst {
    StukLijst stukken;
    bool beschadigd = false;
};
RunLijst lees_runlijst(std::span<const uint8_t> bytes);

// The volume bitmap from record 6, or nothing. Uses mft_stukken, clustergrootte, recordgrootte and
// clusters of the volume under construction.
std::optional<std::vector<uint8_t>> lees_bitmap(const NtfsVolume& volume, const Bron& bron);

// Whether cluster c is in use: a set bit, a number at or past clusters, or a byte beyond the bitmap.
bool cluster_bezet(const NtfsVolume& volume, uint64_t cluster);

// How the quick scan spreads its reads over threads of its own. The outcome is that of one walk
// whatever the choice; the choice is there so that this can be compared.
struct SnelleScanDraden {
    unsigned lezers = 0;   // read and parse batches of the file table: 0 = the machine's cores, at most 8
    unsigned kijkers = 0;  // read first clusters for the content check: 0 = 32
    bool vooraf = true;    // first clusters are read while the walk still runs, not only after it
};

// Every deleted file the file table still describes (and, with ook_bestaand, those in use), in
// record order, judged against the bitmap. Progress goes to melder with empty batches; the results
// are only returned. A set stop flag ends the walk at the next batch; what was found is still judged.
// The batches are read and parsed by several threads and taken over in order, so the outcome is that
// of one walk whatever the threads.
std::vector<Vondst> snelle_scan(const NtfsVolume& volume, const Bron& bron, bool ook_bestaand,
                                const std::atomic<bool>& stop, const ScanMelder& melder,
                                const SnelleScanDraden& draden = {});

}  // namespace kern
