#pragma once
// Which storage a road leads to. A drive, a disk, an image copy and a folder can be reached by many
// names: a link, a hard link, a second loop device over the same image, a partition of a disk, a FUSE
// mount of an image file. Whether two of them are the same storage is decided by the storage itself,
// never by the text of a path: a regular file is its (st_dev, st_ino), a block device is a stretch of
// bytes of its whole disk (a partition is its part of the disk), a loop device is also the stretch of
// its backing file it shows, and a file system is whatever its mount was made from.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform {

enum class OpslagSoort : uint8_t {
    Bestand,          // a regular file's contents: `dev` and `ino` are its st_dev and st_ino
    Apparaat,         // a whole disk's bytes: `dev` is the disk's device number
    Bestandssysteem,  // a mounted file system whose backing could not be traced: `dev` is its st_dev
};

// One stretch of storage: the bytes [begin, eind) of a file, a disk or a file system.
struct Opslag {
    OpslagSoort soort = OpslagSoort::Bestand;
    uint64_t dev = 0;
    uint64_t ino = 0;
    uint64_t begin = 0;
    uint64_t eind = std::numeric_limits<uint64_t>::max();
    bool operator==(const Opslag&) const = default;
};

// Every stretch of storage that one road leads to (a loop device's partition is its part of the loop
// disk and its part of the backing file, both).
using Opslagen = std::vector<Opslag>;

// The storage that the path itself is, as an image copy or a device opens it (a final link
// followed): a regular file, or a block device traced through partitions, loop devices and mapper
// members. Empty when the path names neither.
Opslagen opslag_van(const std::string& pad);

// The storage that backs the file system holding the path, or its nearest existing folder when it
// does not exist yet: what its mount was made from (a block device traced as above, a FUSE mount's
// device or image file), and always the file system itself.
Opslagen opslag_onder(const std::string& pad);

// Whether two roads meet on one stretch of storage.
bool zelfde_opslag(const Opslagen& a, const Opslagen& b);

// Whether a file system is mounted on any part of the storage, a loop device over it is held
// exclusively (a mount elsewhere, a volume manager), or another process holds a file of it open for
// writing (a FUSE file system such as ntfs-3g on an image renamed since, a virtual machine): writing
// there would race the live file system.
bool opslag_in_gebruik(const Opslagen& opslag);

}  // namespace platform
