#pragma once
// GetVolumePathNameW: the mounted file system that holds a path, from the mount table.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct Koppeling {
    std::string punt;    // mount point
    std::string bron;    // what is mounted there ("/dev/sdb1", "//nas/deel", "tmpfs")
    std::string fstype;  // Linux file-system type
};

// The mount table (/proc/self/mounts) in its order, with the fields' \ooo escapes undone;
// lees_koppeltabel reads the table's text.
std::vector<Koppeling> koppeltabel();
std::vector<Koppeling> lees_koppeltabel(std::string_view tekst);

// One line of /proc/self/mountinfo, escapes undone: besides what the mount table says, the number of
// the mounted file system (its st_dev) and the folder of that file system that the mount shows ("/"
// for a whole file system, deeper for a bind mount).
struct KoppelInfo {
    uint64_t dev = 0;
    std::string wortel;
    std::string punt;
    std::string fstype;
    std::string bron;
    uint64_t id = 0;  // the mount's own number, as an open file's fdinfo names it (mnt_id)
};
std::vector<KoppelInfo> koppelinfo();
std::vector<KoppelInfo> lees_koppelinfo(std::string_view tekst);

// The mount whose point is the longest prefix of the path's canonical form (the last such entry of
// the table, as the kernel stacks them); nothing when the path does not exist.
std::optional<Koppeling> koppeling_van(const std::string& pad);

// Whether the folder is the root of a mounted file system (a drive's or a share's root).
bool is_koppelpunt(const std::string& pad);

// Network file systems (SMB, NFS, SSH): Windows' remote drives.
bool is_netwerk_fs(const std::string& fstype);

}  // namespace platform
