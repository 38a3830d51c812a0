#pragma once
// The drive map: what drive letters and physical disk numbers mean on this system.
//
// With NORVI_SCHIJVEN naming a folder, that folder is the map, as a dosdevices folder: "e:" links to
// the drive's root folder, "e::" to its device or image file, "PhysicalDrive1" to a whole disk or disk
// image. Without it the running system is the map: C: is the file system mounted at "/", D: onward the
// other mounted block-device and network file systems in mount-table order, and the physical disks are
// the disks of /sys/block in name order, numbered from 0.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Station {
    char letter = 0;         // upper case A..Z
    std::string wortel;      // root folder ("E:\")
    std::string apparaat;    // device or image file ("\\.\E:"); empty when the drive has none
    std::string fstype;      // Linux file-system type from the mount table; empty for a mapped drive
};

// Every drive of the map, in letter order.
std::vector<Station> stations();

// The drive with this letter (either case); nothing for a letter outside A..Z or an unmapped letter.
std::optional<Station> station(char letter);

// The path of physical disk n ("\\.\PhysicalDriveN"), when the map has it.
std::optional<std::string> fysieke_schijf(uint32_t nummer);

// How many physical disks the map holds below the given bound, as paths in number order
// (a gap in a NORVI_SCHIJVEN map ends nothing: absent numbers are skipped).
std::vector<std::pair<uint32_t, std::string>> fysieke_schijven(uint32_t tot = 32);

}  // namespace platform
