#pragma once
// The deep scan: reads the source from first to last byte in large reads, probes every block start
// for a known signature and lets the recogniser work out the file's length. Every file found is a
// carved span of the source, filed under its category folder.
#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <set>
#include <vector>

#include "kern/bron.hpp"
#include "kern/carve/venster.hpp"
#include "kern/mod.hpp"

namespace kern {

// Offsets (from the first byte of the scanned source) of files the quick scan already found intact.
using BekendePlekken = std::set<uint64_t>;

// The free clusters a scan of free space only may look at: the volume bitmap (bit i of byte i / 8,
// least significant first; 0 is free) and the cluster size. Blocks are judged by the cluster that
// holds their offset, since blocks are clamped to 1 MiB while clusters may be larger.
struct VrijeClusters {
    std::span<const uint8_t> bitmap;
    uint64_t clustergrootte = 0;
};

inline constexpr uint64_t KLEINSTE_BLOK = 512;
inline constexpr uint64_t GROOTSTE_BLOK = 1048576;
inline constexpr uint64_t LEESGROOTTE = 8388608;
inline constexpr uint64_t GROTE_VONDST = 536870912;  // files this long do not hide what lies inside them

uint64_t geklemde_blokgrootte(uint64_t blokgrootte);
// 8 MiB rounded down to a whole number of blocks of the clamped size.
uint64_t leesgrootte_voor(uint64_t blokgrootte);

// Walks the whole source. Results go to the melder in batches as they are found, numbered from
// teller on (which is advanced); the returned list holds the same records with id 0. `vrij`, when
// given with a bitmap, limits the walk to blocks in free clusters. Each read is made in pieces by the
// walk's thread and `lezers` helpers side by side (0: by the walk's thread alone); the outcome is the
// same whatever the number.
inline constexpr unsigned VOORUIT_LEZERS = 3;
std::vector<Vondst> diepe_scan(const Bron& bron, uint64_t blokgrootte, const VrijeClusters* vrij,
                               const BekendePlekken& bekend, const std::atomic<bool>& stop, uint32_t& teller,
                               const ScanMelder& melder, unsigned lezers = VOORUIT_LEZERS);

// Sends one report with copies of the batch, numbered from teller on.
void meld_partij(uint32_t& teller, const ScanMelder& melder, Voortgang voortgang, std::span<const Vondst> partij);

// The record of one carved file: name "{WOORD}_{:05}.{woord}", category folder, note with the place.
Vondst diepe_vondst(uint64_t plek, const Treffer& treffer, uint32_t volgnummer);
// "gevonden op 12.3 MB" / "gevonden op 1.5 GB".
std::string plek_tekst(uint64_t plek);
// "\Diepe scan\Foto's" and the others, by category.
std::string_view diepe_map(Soort soort);

}  // namespace kern
