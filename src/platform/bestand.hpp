#pragma once
// Raw files and devices. Stands in for CreateFileW on "\\.\E:", "\\.\PhysicalDriveN" and image files,
// ReadFile after SetFilePointerEx, DuplicateHandle and the size queries.
#include <cstddef>
#include <cstdint>
#include <span>
#include <optional>
#include <string>

#include <tl/expected.hpp>

#include "platform/fout.hpp"

namespace platform {

// An open descriptor, closed when the last owner lets go of it. Move-only.
class Bestand {
public:
    Bestand() = default;
    explicit Bestand(int fd) : fd_(fd) {}
    Bestand(const Bestand&) = delete;
    Bestand& operator=(const Bestand&) = delete;
    Bestand(Bestand&& ander) noexcept : fd_(ander.fd_) { ander.fd_ = -1; }
    Bestand& operator=(Bestand&& ander) noexcept;
    ~Bestand();

    int fd() const { return fd_; }
    bool open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The one checked open of the platform, relative to a folder held open (AT_FDCWD: the working
// folder): opened without blocking, so that a FIFO never hangs the caller, and accepted only as a
// regular file or, when blok_ook, a block device; a folder gives EISDIR, any other kind ENODEV. Once
// accepted the descriptor blocks again. vlaggen are open(2)'s; close-on-exec and no controlling
// terminal are always added, O_NOFOLLOW is the caller's choice.
tl::expected<Bestand, OsFout> open_gecontroleerd(int map_fd, const std::string& pad, int vlaggen, bool blok_ook,
                                                 unsigned modus = 0);

// Opens a file or a device for reading only (the read, write and delete sharing of Windows: no lock is
// taken). Opened without blocking, so a FIFO never hangs the caller; only regular files and block
// devices are accepted, a folder gives EISDIR and any other kind ENODEV.
tl::expected<Bestand, OsFout> open_om_te_lezen(const std::string& pad);

// The same for a path the user or the page chose: a link as the last part of the path is refused
// (ELOOP) instead of followed, so a chosen name always reads the file it names.
tl::expected<Bestand, OsFout> open_zonder_link_te_lezen(const std::string& pad);

// IOCTL_DISK_GET_LENGTH_INFO: BLKGETSIZE64 for a block device, st_size for a file.
tl::expected<uint64_t, OsFout> apparaat_lengte(const Bestand& bestand);

// The size from the handle's metadata (st_size; a block device answers with its length).
tl::expected<uint64_t, OsFout> bestand_grootte(const Bestand& bestand);

// GetFileInformationByHandle's nNumberOfLinks: the names the open file has (st_nlink).
tl::expected<uint64_t, OsFout> aantal_namen(const Bestand& bestand);

// ReadFile in a loop: reads from pos until the buffer is full or the file or device ends. An
// interrupted read is retried; any other failure is returned and the bytes read before it are lost.
tl::expected<size_t, OsFout> lees_vol(const Bestand& bestand, uint64_t pos, uint8_t* buffer, size_t lengte);
// As lees_vol, but a hole of a sparse file at pos is not read: its zeros are written into the buffer
// (the system would make a page of zeros in its cache for every page of the hole and copy it).
tl::expected<size_t, OsFout> lees_vol_over_gaten(const Bestand& bestand, uint64_t pos, uint8_t* buffer, size_t lengte);

// Whether the system's cache holds every page of [pos, pos + lengte), asked without reading anything;
// false as well when the system cannot tell.
bool staat_in_cache(const Bestand& bestand, uint64_t pos, uint64_t lengte);

// CreateFileMapping + MapViewOfFile: the first `lengte` bytes of an open file, read-only and read from
// the disk only where they are looked at. The pages belong to the file, not to the program's working
// memory, so a huge file costs only what is read of it. Gone with the object.
class Kaart {
public:
    Kaart() = default;
    Kaart(const void* begin, size_t lengte) : begin_(begin), lengte_(lengte) {}
    Kaart(const Kaart&) = delete;
    Kaart& operator=(const Kaart&) = delete;
    Kaart(Kaart&& ander) noexcept : begin_(ander.begin_), lengte_(ander.lengte_) { ander.begin_ = nullptr; }
    Kaart& operator=(Kaart&& ander) noexcept;
    ~Kaart();

    std::span<const uint8_t> bytes() const { return {static_cast<const uint8_t*>(begin_), lengte_}; }

private:
    const void* begin_ = nullptr;
    size_t lengte_ = 0;
};
// Fails (EINVAL) for a length of 0, and for what cannot be mapped, such as a pipe.
tl::expected<Kaart, OsFout> breng_in_kaart(const Bestand& bestand, uint64_t lengte);

// The first line of a small text file (a sysfs attribute), or nothing when it cannot be read.
std::optional<std::string> lees_eerste_regel(const std::string& pad);

// DuplicateHandle: a second descriptor for the same open file.
tl::expected<Bestand, OsFout> dupliceer(const Bestand& bestand);

}  // namespace platform
