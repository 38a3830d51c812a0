/*
 * Gathers what the system knows about a path into one Kenmerken, and changes the few attributes
 * that stand in the way of writing. lees_kenmerken starts from stat or lstat, then lets the mount
 * test, the file flags and the NTFS bits each add to the result; these later steps set marks and
 * do not clear any. Details that cannot be read leave their marks as they were, and only a failing
 * first stat is an error. The space and volume queries at the end stand apart from this.
 */
#include "platform/kenmerken.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/bestand.hpp"

namespace platform {

namespace {

// NTFS's FILE_ATTRIBUTE_* bits, as ntfs-3g shows them in the extended attribute below.
constexpr uint32_t NTFS_ALLEEN_LEZEN = 0x1;
constexpr uint32_t NTFS_SYSTEEM = 0x4;
constexpr uint32_t NTFS_SPARSE = 0x200;
constexpr uint32_t NTFS_REPARSE = 0x400;
constexpr uint32_t NTFS_GECOMPRIMEERD = 0x800;
constexpr uint32_t NTFS_VERSLEUTELD = 0x4000;
constexpr const char* NTFS_XATTR = "system.ntfs_attrib";

// File systems that write every change to new blocks: an overwrite in place leaves the old data.
constexpr long BTRFS = 0x9123683E;
constexpr long ZFS = 0x2FC12FC1;
constexpr long BCACHEFS = 0xCA451A4E;
constexpr long OVERLAYFS = 0x794C7630;  // a file of a lower layer is copied up, the lower copy stays

bool kopieert_bij_schrijven(long type) {
    return type == BTRFS || type == ZFS || type == BCACHEFS || type == OVERLAYFS;
}

// Nothing means that the path has no such attribute or that it could not be read in full, which
// differs from a value of 0 with no bits set.
std::optional<uint32_t> ntfs_bits(const std::string& pad, bool volg) {
    uint32_t bits = 0;
    ssize_t n = volg ? ::getxattr(pad.c_str(), NTFS_XATTR, &bits, sizeof bits)
                     : ::lgetxattr(pad.c_str(), NTFS_XATTR, &bits, sizeof bits);
    if (n != static_cast<ssize_t>(sizeof bits)) return std::nullopt;
    return bits;
}

bool is_koppelpunt(const std::string& pad, const struct stat& st, bool volg) {
    struct statx sx {};
    int vlag = volg ? 0 : AT_SYMLINK_NOFOLLOW;
    // The mask says whether the kernel reports this attribute at all; without it a cleared bit
    // would prove nothing.
    if (::statx(AT_FDCWD, pad.c_str(), vlag, STATX_BASIC_STATS, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT))
        return true;
    // Older kernels, and a subvolume: a folder on another device than the folder above it. (A file
    // mounted over another is told by the kernel's mark alone.)
    if (!S_ISDIR(st.st_mode)) return false;
    struct stat boven {};
    std::string ouder = pad + "/..";
    // A folder on device 42 whose parent is on device 37 counts as a mount. For "/" the parent is
    // "/" itself, so the devices are equal and the answer is false.
    return ::stat(ouder.c_str(), &boven) == 0 && boven.st_dev != st.st_dev;
}

// Flags and holes of a regular file, read through a descriptor that never blocks.
void lees_bestandsvlaggen(const std::string& pad, bool volg, Kenmerken& k) {
    int fd = ::open(pad.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (volg ? 0 : O_NOFOLLOW));
    if (fd < 0) return;
    Bestand bestand(fd);
    struct stat st {};
    // Tested again on the descriptor, because the path may lead to something else since the
    // caller's stat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    long vlaggen = 0;
    bool heeft_vlaggen = ::ioctl(fd, FS_IOC_GETFLAGS, &vlaggen) == 0;
    if (heeft_vlaggen) {
        if (vlaggen & FS_COMPR_FL) k.gecomprimeerd = true;
        if (vlaggen & FS_ENCRYPT_FL) k.versleuteld = true;
    }
    struct statfs sf {};
    if (::fstatfs(fd, &sf) == 0 && kopieert_bij_schrijven(static_cast<long>(sf.f_type))) {
        // On btrfs a file with FS_NOCOW_FL is overwritten in place and stays unmarked; without the
        // flag, or when the flags could not be read, it is marked. On ZFS and overlayfs the flag
        // is not accepted as proof.
        bool zonder_kopie = heeft_vlaggen && (vlaggen & FS_NOCOW_FL) && sf.f_type != ZFS && sf.f_type != OVERLAYFS;
        if (!zonder_kopie) k.gecomprimeerd = true;
    }
    if (st.st_size > 0) {
        // The end of a file counts as a hole, so only an earlier one tells: in a file of 10000
        // bytes, 4096 means sparse and 10000 means no holes. An empty file is skipped, as lseek
        // has no position to give there.
        off_t gat = ::lseek(fd, 0, SEEK_HOLE);
        if (gat >= 0 && gat < st.st_size) k.sparse = true;
    }
}

}  // namespace

std::string zonder_scheiding_achteraan(std::string pad) {
    while (pad.size() > 1 && pad.back() == '/') pad.pop_back();
    return pad;
}

std::optional<Identiteit> identiteit_van(const std::string& pad) {
    struct stat st {};
    if (::stat(pad.c_str(), &st) != 0) return std::nullopt;
    return Identiteit{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

tl::expected<Kenmerken, OsFout> lees_kenmerken(const std::string& gegeven, bool volg_links) {
    // "link/" would make the kernel resolve the link: the entry itself is named without the separator.
    const std::string pad = volg_links ? gegeven : zonder_scheiding_achteraan(gegeven);
    struct stat st {};
    int rc = volg_links ? ::stat(pad.c_str(), &st) : ::lstat(pad.c_str(), &st);
    if (rc != 0) return tl::unexpected(laatste_fout());
    Kenmerken k;
    k.link = S_ISLNK(st.st_mode);
    k.map = S_ISDIR(st.st_mode);
    k.gewoon = S_ISREG(st.st_mode);
    k.grootte = static_cast<uint64_t>(st.st_size);
    k.namen = static_cast<uint64_t>(st.st_nlink);
    // Only the owner's bit counts: mode 0464 is read-only here although the group may write. A
    // link's own mode says nothing about its target, so links are left out.
    k.alleen_lezen = (st.st_mode & S_IWUSR) == 0 && !k.link;
    if (!k.link) k.koppelpunt = is_koppelpunt(pad, st, volg_links);
    if (k.gewoon) lees_bestandsvlaggen(pad, volg_links, k);
    if (!k.link) {
        if (auto bits = ntfs_bits(pad, volg_links)) {
            if (*bits & NTFS_ALLEEN_LEZEN) k.alleen_lezen = true;
            if (*bits & NTFS_SYSTEEM) k.systeem = true;
            if (*bits & NTFS_SPARSE) k.sparse = true;
            if (*bits & NTFS_GECOMPRIMEERD) k.gecomprimeerd = true;
            if (*bits & NTFS_VERSLEUTELD) k.versleuteld = true;
            // A junction or other NTFS reparse point that ntfs-3g shows as a folder.
            if ((*bits & NTFS_REPARSE) && k.map) k.koppelpunt = true;
        }
    }
    return k;
}

tl::expected<void, OsFout> maak_schrijfbaar(const std::string& pad) {
    struct stat st {};
    if (::stat(pad.c_str(), &st) != 0) return tl::unexpected(laatste_fout());
    // The mask takes the file type out of st_mode and keeps the permission, setuid, setgid and
    // sticky bits: 0444 becomes 0644.
    if (::chmod(pad.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) return tl::unexpected(laatste_fout());
    if (auto bits = ntfs_bits(pad, true); bits && (*bits & NTFS_ALLEEN_LEZEN)) {
        // The attribute is written back as a whole, so the other bits must go along: 0x21 becomes
        // 0x20.
        uint32_t nieuw = *bits & ~NTFS_ALLEEN_LEZEN;
        if (::setxattr(pad.c_str(), NTFS_XATTR, &nieuw, sizeof nieuw, 0) != 0) return tl::unexpected(laatste_fout());
    }
    return {};
}

void zet_niet_comprimeren(int map_fd) {
    long vlaggen = 0;
    struct statfs sf {};
    bool btrfs = ::fstatfs(map_fd, &sf) == 0 && sf.f_type == BTRFS;
    // Flags are rewritten on btrfs, or elsewhere when compression is on. FS_COMPR_FL goes off
    // before FS_NOCOMP_FL goes on, since btrfs refuses the two together. Results of the writes are
    // ignored: this is a best effort.
    if (::ioctl(map_fd, FS_IOC_GETFLAGS, &vlaggen) == 0 && (btrfs || (vlaggen & FS_COMPR_FL))) {
        vlaggen &= ~static_cast<long>(FS_COMPR_FL);
        if (btrfs) vlaggen |= FS_NOCOMP_FL;
        ::ioctl(map_fd, FS_IOC_SETFLAGS, &vlaggen);
    }
    uint32_t bits = 0;
    if (::fgetxattr(map_fd, NTFS_XATTR, &bits, sizeof bits) == static_cast<ssize_t>(sizeof bits) &&
        (bits & NTFS_GECOMPRIMEERD)) {
        bits &= ~NTFS_GECOMPRIMEERD;
        ::fsetxattr(map_fd, NTFS_XATTR, &bits, sizeof bits, 0);
    }
}

tl::expected<Ruimte, OsFout> ruimte_van(const std::string& pad) {
    struct statvfs sv {};
    if (::statvfs(pad.c_str(), &sv) != 0) return tl::unexpected(laatste_fout());
    // The block counts are in units of f_frsize; f_bsize serves when that is 0. With 4096, an
    // f_bavail of 1000 gives 4096000 bytes.
    uint64_t eenheid = sv.f_frsize ? sv.f_frsize : sv.f_bsize;
    Ruimte r;
    r.clustergrootte = eenheid;
    r.beschikbaar = static_cast<uint64_t>(sv.f_bavail) * eenheid;
    r.vrij = static_cast<uint64_t>(sv.f_bfree) * eenheid;
    return r;
}

// Climbs one folder at a time until stat succeeds: for "/data/a/b" with just "/data" present it
// tries "/data/a/b", "/data/a" and "/data". A relative "a/b" goes on to "a" and then ".".
std::optional<uint64_t> volume_van(const std::string& pad) {
    std::string huidig = pad.empty() ? std::string(".") : pad;
    for (;;) {
        struct stat st {};
        if (::stat(huidig.c_str(), &st) == 0) return static_cast<uint64_t>(st.st_dev);
        while (huidig.size() > 1 && huidig.back() == '/') huidig.pop_back();
        auto slash = huidig.find_last_of('/');
        if (slash == std::string::npos) huidig = ".";
        else if (slash == 0) huidig = "/";
        else huidig = huidig.substr(0, slash);
        // The top of the climb: without this exit a failing stat on "/" or "." would repeat
        // forever.
        if (huidig == "/" || huidig == ".") {
            if (::stat(huidig.c_str(), &st) == 0) return static_cast<uint64_t>(st.st_dev);
            return std::nullopt;
        }
    }
}

}  // namespace platform
