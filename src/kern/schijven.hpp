#pragma once
// The drives and disks of the computer, as the page shows them and as the restore and recycle-bin
// scans need them. Only reads; no device is opened for reading or writing.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kern {

struct Schijf {
    char letter = 0;              // "A" to "Z"
    std::string label;            // empty when none or unknown
    std::string bestandssysteem;  // "NTFS", "exFAT", "FAT32", ...; "RAW" when unknown
    uint64_t totaal = 0;          // bytes; 0 when unknown
    uint64_t vrij = 0;            // free bytes of the whole volume; 0 when unknown
    std::string soort;            // "netwerk", "sd", "usb", "hdd", "ssd" or "?"
    bool verwisselbaar = false;
    bool systeem = false;
};

// Every removable, fixed and network drive in letter order; a drive whose details cannot be read is
// listed with the fallbacks ("RAW", 0 bytes, "?").
std::vector<Schijf> schijven_lijst();

// The number of the physical disk that holds the drive's volume.
std::optional<uint32_t> schijfnummer(char letter);

// The text at offset of a 1024-byte device description, up to its zero byte, trimmed.
std::string model_naam(std::span<const uint8_t> beschrijving, uint32_t offset);

}  // namespace kern
