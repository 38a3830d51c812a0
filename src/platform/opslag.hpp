#pragma once
// Storage queries of the drive map's drives and devices: what stands in for GetDriveTypeW,
// GetVolumeInformationW, GetDiskFreeSpaceExW, the storage property queries (seek penalty, device
// descriptor), IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS and GetVolumeNameForVolumeMountPointW.
// Nothing here writes, and devices are only probed through sysfs and libblkid.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/schijfkaart.hpp"

namespace platform {

// GetDriveTypeW's answers.
enum class StationType : uint32_t {
    Onbekend = 0,
    GeenWortel = 1,
    Verwisselbaar = 2,
    Vast = 3,
    Netwerk = 4,
    Cd = 5,
    Ram = 6,
};

// Network file systems are remote drives; tmpfs, ramfs and zram RAM disks; sr* devices CD-ROM drives;
// a drive of a disk that sysfs calls removable is removable; a drive with neither a root folder nor
// a device has no root.
StationType station_type(const Station& station);

// GetVolumeInformationW: the label and the file-system name by libblkid (Windows' names for NTFS,
// FAT, FAT32, exFAT and ReFS, the Linux name otherwise); nothing when neither can be read.
struct VolumeInformatie {
    std::string label;
    std::string bestandssysteem;
};
std::optional<VolumeInformatie> volume_informatie(const Station& station);

// GetDiskFreeSpaceExW's total and free bytes of the whole volume (statvfs), not limited by quotas.
struct SchijfRuimte {
    uint64_t totaal = 0;
    uint64_t vrij = 0;
};
std::optional<SchijfRuimte> schijfruimte(const std::string& map);

// The device that holds the drive: its mapped device, else the block device mounted where its root lies.
std::optional<std::string> volume_apparaat(const Station& station);

// The storage property query for the seek penalty: true for a spinning disk (sysfs rotational),
// nothing when the device is not a block device of a disk that sysfs knows.
std::optional<bool> zoekstraf(const std::string& apparaat);

// Bus types of the device descriptor.
inline constexpr uint32_t BUS_USB = 7;
inline constexpr uint32_t BUS_SD = 12;
inline constexpr uint32_t BUS_MMC = 13;

// The storage property query for the device descriptor, laid out as Windows answers it in a zeroed
// 1024-byte buffer: vendor text offset at 12, product text offset at 16, bus type at 28 (USB when the
// disk's sysfs path runs through USB, SD when through an MMC host). Vendor and product are
// /sys/block/<disk>/device/{vendor,model}. Nothing when the device is not a disk sysfs knows.
using Beschrijving = std::array<uint8_t, 1024>;
std::optional<Beschrijving> apparaat_beschrijving(const std::string& apparaat);

// The fields of the descriptor, byte offsets into it: little-endian 32-bit words but for the one-byte
// removable flag; the texts follow the fixed part, each ended by a zero byte.
inline constexpr size_t BESCHRIJVING_VERSIE = 0;
inline constexpr size_t BESCHRIJVING_GROOTTE = 4;
inline constexpr size_t BESCHRIJVING_VERWISSELBAAR = 10;
inline constexpr size_t BESCHRIJVING_MAKER = 12;    // offset of the vendor text, 0 when absent
inline constexpr size_t BESCHRIJVING_PRODUCT = 16;  // offset of the product text, 0 when absent
inline constexpr size_t BESCHRIJVING_BUS = 28;
inline constexpr size_t BESCHRIJVING_TEKSTEN = 36;

// The name of the whole disk below /sys/block that holds a block device (itself when it is a whole
// disk; its one underlying disk for a mapper or RAID device with a single member); nothing otherwise.
std::optional<std::string> ouderschijf(const std::string& apparaat);

// IOCTL_VOLUME_GET_VOLUME_DISK_EXTENTS: the number of the drive map's physical disk that holds the
// device (the same block device, or the same image file).
std::optional<uint32_t> schijf_van_volume(const std::string& apparaat);

// GetVolumeNameForVolumeMountPointW: "\\?\Volume{<file-system UUID>}\" of the drive's volume.
std::optional<std::string> volume_naam(const Station& station);

}  // namespace platform
