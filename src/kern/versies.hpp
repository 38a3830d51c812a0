#pragma once
// Earlier versions: shadow copies of a drive, snapshots of a share and "#snapshot" folders. Every file
// that a copy holds and the live side no longer has is reported once, from the newest copy that has it.
#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kern/bytes.hpp"
#include "kern/mod.hpp"

namespace kern {

struct Schaduwkopie {
    std::string pad;   // root of the copy's file tree
    std::string naam;  // label shown in the note; empty for a drive's shadow copy
    int64_t tijd = 0;  // seconds since 1970, 0 when unknown
};

// The state one listing's walks share.
struct KopieWandeling {
    std::set<std::string> al_gemeld;  // lower-cased relative paths already reported
    std::vector<Vondst> uit;          // everything reported so far
    uint64_t bekeken = 0;             // entries looked at
};

// Lists and walks the shadow copies of a drive, limited to the folder deel below its root when it is
// not empty; the number of copies found.
uint64_t vorige_versies(char letter, const std::string& deel, const std::atomic<bool>& stop, const ScanMelder& melder);

// The snapshots of a network folder (SMB snapshots, "#snapshot" folders of the roots), newest first.
std::vector<Schaduwkopie> zoek_momentopnamen(const std::string& map, const std::vector<std::string>& wortels);

// Walks the folder relatief of the copy and everything below it.
void doorloop_schaduwkopie(const Schaduwkopie& kopie, const std::string& relatief, const std::string& levend,
                           const std::string& weergave, KopieWandeling& staat, const std::atomic<bool>& stop,
                           const ScanMelder& melder);

// The lines "volume|device|time" of the shadow-copy lister that belong to this (lower-cased) volume
// name, in output order, with pad = device + "/".
std::vector<Schaduwkopie> lees_schaduwkopie_regels(std::string_view uitvoer, std::string_view volume);

// The time of an SMB token "@GMT-YYYY.MM.DD-HH.MM.SS"; 0 when it does not give six numbers.
int64_t gmt_tijd(std::string_view token);

// The "@GMT-" tokens of an SMB snapshot-enumeration answer.
std::vector<std::string> smb_tokens(Bytes antwoord);

// "dd-mm-jjjj" of a time in UTC.
std::string kopie_datum(int64_t tijd);


}  // namespace kern
