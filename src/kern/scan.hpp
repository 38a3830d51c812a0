#pragma once
// The scan of one opened source window: tell the file system, quick scan on NTFS, deep scan on
// request. Every result reaches the caller through the melder, numbered from 1.
#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "kern/bron.hpp"
#include "kern/carve/diep.hpp"
#include "kern/mod.hpp"

namespace kern {

// The offsets of the results that are Goed and have a plek.
BekendePlekken bekende_plekken(const std::vector<Vondst>& vondsten);

// What a scan of a source does besides telling its file system and the quick scan of NTFS.
struct ScanKeuzes {
    bool diep = false;          // the deep scan follows
    bool alleen_vrij = false;   // the deep scan reads only the volume's free clusters
    bool ook_bestaand = false;  // the quick scan also lists the files that were never deleted
};

// Nothing, or the message of toegang_melding when the first sector cannot be read.
std::optional<std::string> doorzoek_bron(const Bron& bron, const ScanKeuzes& keuzes, const std::atomic<bool>& stop,
                                         const ScanMelder& melder);

}  // namespace kern
