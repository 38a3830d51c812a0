#pragma once
// File attributes and volume figures: GetFileAttributesW (with and without following a reparse point),
// SetFileAttributesW for the read-only bit, GetDiskFreeSpaceW/ExW and the copy-on-write question that
// Windows never has to ask.
#include <cstdint>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "platform/fout.hpp"

namespace platform {

struct Kenmerken {
    bool link = false;          // a symbolic link: FILE_ATTRIBUTE_REPARSE_POINT
    bool koppelpunt = false;    // the root of a mount (another volume, a bind mount of a folder or of a
                                // file): treated as a reparse point, so nothing ever descends into it
                                // or writes through it
    bool map = false;           // FILE_ATTRIBUTE_DIRECTORY
    bool gewoon = false;        // a regular file
    bool alleen_lezen = false;  // no write bit for the owner, or NTFS's read-only bit
    bool systeem = false;       // NTFS's system bit (ntfs-3g mounts only)
    bool gecomprimeerd = false; // FS_COMPR_FL, NTFS's compressed bit, or a copy-on-write file system
                                // without the no-copy-on-write flag: an overwrite in place does not
                                // reach the old blocks
    bool sparse = false;        // a hole somewhere in the data, or NTFS's sparse bit
    bool versleuteld = false;   // FS_ENCRYPT_FL or NTFS's encrypted bit
    uint64_t grootte = 0;
    uint64_t namen = 1;         // hard links: the names under which the same data can be reached
    bool reparse() const { return link || koppelpunt; }
};

// The attributes of the path itself (a link is not followed, also not when the path ends in a
// separator) or of what it leads to.
tl::expected<Kenmerken, OsFout> lees_kenmerken(const std::string& pad, bool volg_links);

// The path with its trailing separators taken off ("/" stays "/"): the name of the entry itself, which
// the kernel would otherwise resolve as the folder a link leads to.
std::string zonder_scheiding_achteraan(std::string pad);

// Which file or folder a path leads to, whatever its spelling: its device and inode (links followed).
struct Identiteit {
    uint64_t apparaat = 0;
    uint64_t inode = 0;
    bool operator==(const Identiteit&) const = default;
};
std::optional<Identiteit> identiteit_van(const std::string& pad);

// Drops the read-only attribute, keeping the rest: the owner's write bit, and NTFS's read-only bit on
// an ntfs-3g mount. Follows links (the caller has already ruled links out).
tl::expected<void, OsFout> maak_schrijfbaar(const std::string& pad);

// Marks a folder so that files made in it are not compressed, where the file system knows such a
// flag (FS_NOCOMP_FL, NTFS's compressed bit cleared); silently nothing elsewhere.
void zet_niet_comprimeren(int map_fd);

struct Ruimte {
    uint64_t clustergrootte = 0;  // f_frsize
    uint64_t beschikbaar = 0;     // bytes the caller may still write (f_bavail)
    uint64_t vrij = 0;            // free bytes of the whole volume (f_bfree)
};

// GetDiskFreeSpaceW / GetDiskFreeSpaceExW on the volume that holds the path.
tl::expected<Ruimte, OsFout> ruimte_van(const std::string& pad);

// The device number of the volume that holds the path, or of its nearest existing ancestor folder
// (GetVolumePathNameW: which mount a path lies on).
std::optional<uint64_t> volume_van(const std::string& pad);

}  // namespace platform
