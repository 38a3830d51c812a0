/*
 * Describes the volume behind a station and the disk beneath it, from three sources: a libblkid
 * probe of the superblocks, the mount table and sysfs. volume_apparaat settles which device a
 * station stands on, and ouderschijf leads from a device to the name of its whole disk in
 * /sys/block. The type, seek, description and disk number queries build on those two. What cannot
 * be found out mostly comes back as an empty optional, and each call looks again.
 */
#include "platform/opslag.hpp"

#include <blkid/blkid.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/bestand.hpp"
#include "platform/koppelpunt.hpp"

namespace platform {
namespace fs = std::filesystem;

namespace {


// Values in libblkid's own spelling; one that the probe does not report is empty.
struct Blkid {
    std::string type, label, uuid, versie;
};

// One safe probe of the superblocks; nothing when no file system (or more than one) is found.
std::optional<Blkid> probeer(const std::string& apparaat) {
    blkid_probe probe = blkid_new_probe_from_filename(apparaat.c_str());
    if (probe == nullptr) return std::nullopt;
    blkid_probe_enable_superblocks(probe, 1);
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_TYPE | BLKID_SUBLKS_UUID |
                                                 BLKID_SUBLKS_VERSION);
    std::optional<Blkid> uit;
    // Only 0 means one unambiguous result; nothing found, conflicting signatures and read errors
    // have other codes.
    if (blkid_do_safeprobe(probe) == 0) {
        Blkid b;
        auto waarde = [&](const char* naam) {
            const char* w = nullptr;
            size_t lengte = 0;
            // The text belongs to the probe, so it is copied before the probe is freed.
            if (blkid_probe_lookup_value(probe, naam, &w, &lengte) == 0 && w != nullptr) return std::string(w);
            return std::string();
        };
        b.type = waarde("TYPE");
        b.label = waarde("LABEL");
        b.uuid = waarde("UUID");
        b.versie = waarde("VERSION");
        if (!b.type.empty()) uit = std::move(b);
    }
    blkid_free_probe(probe);
    return uit;
}

std::string windows_naam(const Blkid& b) {
    if (b.type == "ntfs") return "NTFS";
    // libblkid calls each FAT variant "vfat" and tells them apart by version: "FAT32" keeps its
    // name, "FAT12" and "FAT16" become "FAT".
    if (b.type == "vfat") return b.versie == "FAT32" ? "FAT32" : "FAT";
    if (b.type == "exfat") return "exFAT";
    if (b.type == "refs") return "ReFS";
    // A type without a Windows name here, such as "ext4", passes through unchanged.
    return b.type;
}

bool is_map(const std::string& pad) {
    std::error_code fout;
    // The error_code form gives false for a path that cannot be examined, where the other form
    // would throw.
    return !pad.empty() && fs::is_directory(pad, fout);
}

// The sysfs folder of a block device (/sys/devices/...), through its major:minor number.
std::optional<fs::path> sysfs_van(const std::string& apparaat) {
    struct stat st {};
    if (::stat(apparaat.c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) return std::nullopt;
    std::error_code fout;
    // Block device 8:1 is looked up as /sys/dev/block/8:1, a link into the device tree. Going by
    // number makes it irrelevant which /dev name or link the caller used.
    auto pad = fs::canonical(fs::path("/sys/dev/block") / (std::to_string(major(st.st_rdev)) + ":" +
                                                            std::to_string(minor(st.st_rdev))),
                             fout);
    if (fout) return std::nullopt;
    return pad;
}

std::optional<std::string> schijf_uit_sysfs(fs::path map, int diepte) {
    std::error_code fout;
    // A partition's folder holds a file "partition" and lies inside that of its disk: .../sda/sda1
    // becomes .../sda.
    if (fs::exists(map / "partition", fout)) map = map.parent_path();
    std::string naam = map.filename().string();
    if (!fs::exists(fs::path("/sys/block") / naam, fout)) return std::nullopt;
    // A mapper or RAID device over one member lies on that member's disk; over several, on none.
    std::vector<fs::path> leden;
    // Without a slaves folder the iterator starts at its end, the list stays empty and the device
    // itself is the disk.
    for (const auto& lid : fs::directory_iterator(map / "slaves", fout)) leden.push_back(lid.path());
    if (leden.empty()) return naam;
    // The depth limit ends the recursion on a very long chain of stacked devices.
    if (leden.size() > 1 || diepte > 8) return std::nullopt;
    auto lid = fs::canonical(leden[0], fout);
    if (fout) return std::nullopt;
    // The member may be a partition itself: dm-0 over sda2 goes on with .../sda/sda2, and the next
    // round climbs to sda.
    return schijf_uit_sysfs(lid, diepte + 1);
}

std::string basisnaam(const std::string& apparaat) {
    std::error_code fout;
    auto echt = fs::canonical(apparaat, fout);
    // Resolves a link such as /dev/cdrom to the kernel's name, on which the prefix tests of
    // station_type rely. When that fails, the last part of the given path has to do.
    return (fout ? fs::path(apparaat) : echt).filename().string();
}

}  // namespace

std::optional<std::string> ouderschijf(const std::string& apparaat) {
    auto map = sysfs_van(apparaat);
    if (!map) return std::nullopt;
    return schijf_uit_sysfs(*map, 0);
}

std::optional<std::string> volume_apparaat(const Station& station) {
    // A device named by the station wins over the mount table, so an unmounted volume can be
    // described too.
    if (!station.apparaat.empty()) return station.apparaat;
    if (station.wortel.empty()) return std::nullopt;
    auto koppeling = koppeling_van(station.wortel);
    // Sources such as "tmpfs" or "//nas/deel" name no device and end here.
    if (!koppeling || koppeling->bron.rfind("/dev/", 0) != 0) return std::nullopt;
    return koppeling->bron;
}

StationType station_type(const Station& station) {
    std::string fstype = station.fstype;
    if (fstype.empty() && is_map(station.wortel)) {
        if (auto koppeling = koppeling_van(station.wortel)) fstype = koppeling->fstype;
    }
    // The file system type is judged before the device, because a share or a tmpfs has none and
    // would otherwise end up as missing or fixed.
    if (is_netwerk_fs(fstype)) return StationType::Netwerk;
    if (fstype == "tmpfs" || fstype == "ramfs") return StationType::Ram;
    auto apparaat = volume_apparaat(station);
    std::error_code fout;
    bool heeft_apparaat = apparaat && fs::exists(*apparaat, fout);
    // Either a reachable folder or an existing device is enough to go on; only without both is
    // there no root.
    if (!is_map(station.wortel) && !heeft_apparaat) return StationType::GeenWortel;
    if (heeft_apparaat) {
        std::string naam = basisnaam(*apparaat);
        if (naam.rfind("zram", 0) == 0 || naam.rfind("ram", 0) == 0) return StationType::Ram;
        if (naam.rfind("sr", 0) == 0) return StationType::Cd;
        if (auto schijf = ouderschijf(*apparaat)) {
            // The removable flag belongs to the whole disk and not to a partition, so the parent
            // disk is looked up first.
            if (lees_eerste_regel(fs::path("/sys/block") / *schijf / "removable") == "1") return StationType::Verwisselbaar;
        }
    }
    // Also the answer when no single parent disk can be found, as with a RAID over several
    // members.
    return StationType::Vast;
}

std::optional<VolumeInformatie> volume_informatie(const Station& station) {
    if (auto apparaat = volume_apparaat(station)) {
        // The probe goes first because it knows the label and tells FAT32 from FAT; the mount
        // table below offers neither.
        if (auto b = probeer(*apparaat)) return VolumeInformatie{b->label, windows_naam(*b)};
    }
    // A network share, a folder on a file system without a device, or a mounted volume whose device
    // may not be read (a container's root disk): the name the mount table gives, without a label. A
    // device that is not mounted and cannot be probed stays unknown.
    std::string fstype = station.fstype;
    if (fstype.empty() && is_map(station.wortel)) {
        if (auto koppeling = koppeling_van(station.wortel)) fstype = koppeling->fstype;
    }
    // "fuseblk" names only the FUSE bridge and not the file system behind it, so it is no answer.
    if (fstype.empty() || fstype == "fuseblk") return std::nullopt;
    if (fstype == "ntfs" || fstype == "ntfs3") fstype = "NTFS";
    else if (fstype == "vfat" || fstype == "msdos") fstype = "FAT";
    else if (fstype == "exfat") fstype = "exFAT";
    return VolumeInformatie{"", fstype};
}

std::optional<SchijfRuimte> schijfruimte(const std::string& map) {
    struct statvfs st {};
    if (map.empty() || ::statvfs(map.c_str(), &st) != 0) return std::nullopt;
    // Block counts are in units of f_frsize: 1000 blocks of 4096 make 4096000 bytes. The cast
    // makes the product 64 bits wide. f_bfree includes the blocks reserved for root, so an
    // ordinary user may be able to fill less.
    return SchijfRuimte{static_cast<uint64_t>(st.f_blocks) * st.f_frsize, static_cast<uint64_t>(st.f_bfree) * st.f_frsize};
}

std::optional<bool> zoekstraf(const std::string& apparaat) {
    auto schijf = ouderschijf(apparaat);
    if (!schijf) return std::nullopt;
    // The kernel keeps this flag in the queue folder of the whole disk. Text other than "0" or
    // "1", or an unreadable file, leaves the answer open.
    auto draait = lees_eerste_regel(fs::path("/sys/block") / *schijf / "queue/rotational");
    if (draait == "1") return true;
    if (draait == "0") return false;
    return std::nullopt;
}

std::optional<Beschrijving> apparaat_beschrijving(const std::string& apparaat) {
    auto schijf = ouderschijf(apparaat);
    if (!schijf) return std::nullopt;
    const fs::path blok = fs::path("/sys/block") / *schijf;
    std::error_code fout;
    const std::string pad = fs::canonical(blok, fout).string();
    uint32_t bus = 0;
    // The resolved sysfs path runs through the controllers that the disk hangs on, and the first
    // match decides. USB is tested first, and a path without a match keeps bus 0.
    if (pad.find("/usb") != std::string::npos) bus = BUS_USB;
    else if (pad.find("/mmc_host/") != std::string::npos || schijf->rfind("mmcblk", 0) == 0) bus = BUS_SD;
    else if (pad.find("/nvme/") != std::string::npos) bus = 17;  // NVMe
    else if (pad.find("/ata") != std::string::npos) bus = 11;    // SATA

    Beschrijving b{};
    auto zet32 = [&](size_t o, uint32_t v) {
        // Writes the lowest byte first whatever the machine's own order: 0x0102 becomes 02 01 00
        // 00.
        for (int i = 0; i < 4; ++i) b[o + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    zet32(BESCHRIJVING_VERSIE, 1);
    zet32(BESCHRIJVING_GROOTTE, static_cast<uint32_t>(b.size()));
    b[BESCHRIJVING_VERWISSELBAAR] = lees_eerste_regel(blok / "removable") == "1" ? 1 : 0;
    zet32(BESCHRIJVING_BUS, bus);
    // Marks the next free byte of the text area. The texts lie behind one another there, and the
    // fixed fields hold their offsets from the start of the block.
    size_t vrij = BESCHRIJVING_TEKSTEN;
    auto tekst = [&](size_t veld, const char* bestand) {
        auto waarde = lees_eerste_regel(blok / "device" / bestand);
        // Without a text the offset field keeps the zero it started with.
        if (!waarde || waarde->empty()) return;
        size_t lengte = std::min(waarde->size(), b.size() - vrij - 1);
        if (lengte == 0) return;
        std::memcpy(b.data() + vrij, waarde->data(), lengte);
        zet32(veld, static_cast<uint32_t>(vrij));
        // Steps over one byte more than was copied; it stays zero and ends the text. A maker of 8
        // bytes puts the product 9 bytes further on.
        vrij += lengte + 1;
    };
    tekst(BESCHRIJVING_MAKER, "vendor");
    tekst(BESCHRIJVING_PRODUCT, "model");
    return b;
}

std::optional<uint32_t> schijf_van_volume(const std::string& apparaat) {
    struct stat st {};
    if (::stat(apparaat.c_str(), &st) != 0) return std::nullopt;
    // Stays empty for a regular file, and that tells the loop below which comparison to make.
    std::optional<dev_t> schijf_dev;
    if (S_ISBLK(st.st_mode)) {
        auto schijf = ouderschijf(apparaat);
        if (!schijf) return std::nullopt;
        auto nummer = lees_eerste_regel(fs::path("/sys/block") / *schijf / "dev");
        unsigned maj = 0, min = 0;
        if (!nummer || std::sscanf(nummer->c_str(), "%u:%u", &maj, &min) != 2) return std::nullopt;
        // The disk's own number comes from sysfs, so the match does not depend on which /dev name
        // the list of disks uses.
        schijf_dev = makedev(maj, min);
    } else if (!S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    for (const auto& [nr, pad] : fysieke_schijven()) {
        struct stat ander {};
        if (::stat(pad.c_str(), &ander) != 0) continue;
        if (schijf_dev && S_ISBLK(ander.st_mode) && ander.st_rdev == *schijf_dev) return nr;
        // A disk image is recognised by file system and inode number together, so another path or
        // a hard link to the same file matches too.
        if (!schijf_dev && S_ISREG(ander.st_mode) && ander.st_dev == st.st_dev && ander.st_ino == st.st_ino) return nr;
    }
    return std::nullopt;
}

std::optional<std::string> volume_naam(const Station& station) {
    auto apparaat = volume_apparaat(station);
    if (!apparaat) return std::nullopt;
    auto b = probeer(*apparaat);
    // Without a UUID there would be nothing to tell this volume from another, so it gets no name.
    if (!b || b->uuid.empty()) return std::nullopt;
    return "\\\\?\\Volume{" + b->uuid + "}\\";
}

}  // namespace platform
