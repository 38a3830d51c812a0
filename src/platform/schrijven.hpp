#pragma once
// Writing in place, the read-back past the cache, and the volume lock: what the destroying and wiping
// code needs of CreateFileW (write-through, unbuffered, sharing denied), WriteFile, FlushFileBuffers,
// SetEndOfFile and FSCTL_LOCK_VOLUME.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include <tl/expected.hpp>

#include "platform/bestand.hpp"
#include "platform/fout.hpp"

namespace platform {

// CreateFileW(GENERIC_WRITE, share 0, OPEN_EXISTING, FILE_FLAG_WRITE_THROUGH) on a file stream.
// O_DSYNC on the existing file, never created or truncated, the last component not followed, and an
// exclusive non-blocking flock held while the handle lives ("sharing denied": a holder of the lock
// gives EWOULDBLOCK). Only a regular file is taken: anything else gives ENODEV, and the open itself
// never blocks on a FIFO.
tl::expected<Bestand, OsFout> open_om_te_overschrijven(const std::string& pad);

// CreateFileW(GENERIC_READ, share 0, FILE_FLAG_NO_BUFFERING): O_DIRECT, link not followed, regular
// file only, exclusive flock.
tl::expected<Bestand, OsFout> open_rechtstreeks_lezen(const std::string& pad);

// CreateFileW(GENERIC_READ, share read|write|delete): an ordinary cached read handle, no lock; link not
// followed, regular file only.
tl::expected<Bestand, OsFout> open_gedeeld_lezen(const std::string& pad);

// CreateFileW(GENERIC_WRITE, share read|write|delete, OPEN_EXISTING): no lock, no write-through; link
// not followed, regular file only.
tl::expected<Bestand, OsFout> open_gedeeld_schrijven(const std::string& pad);

// CreateFileW(GENERIC_READ | GENERIC_WRITE, share all, OPEN_EXISTING) of an image file or a device,
// for the remnant wipe. Regular files and block devices only; link of the last component followed, as
// the drive map's links lead to the devices.
tl::expected<Bestand, OsFout> open_lezen_schrijven(const std::string& pad);

// A second descriptor of the same file opened unbuffered (O_DIRECT), through /proc/self/fd, so that
// every write goes to the medium and every read comes from it. Refused where the file system has no
// O_DIRECT (tmpfs): the caller then works through the cache and calls vergeet_cache before reading back.
tl::expected<Bestand, OsFout> heropen_rechtstreeks(const Bestand& bestand);

// WriteFile in a loop at pos until all bytes are written; a write that takes 0 bytes gives ENOSPC.
tl::expected<void, OsFout> schrijf_vol(const Bestand& bestand, uint64_t pos, std::span<const uint8_t> data);

// One write call at the current position (the free-space fill hands its buffer over whole): the count
// the system took, or its error.
tl::expected<size_t, OsFout> schrijf_eenmaal(const Bestand& bestand, std::span<const uint8_t> data);

// FlushFileBuffers: fdatasync.
tl::expected<void, OsFout> spoel(const Bestand& bestand);

// Drops the clean cached pages of a file after a flush, so that the next read comes from the medium.
void vergeet_cache(const Bestand& bestand);

// SetEndOfFile at the given length.
tl::expected<void, OsFout> zet_lengte(const Bestand& bestand, uint64_t lengte);

// Whether the descriptor was opened with O_DIRECT.
bool is_rechtstreeks(const Bestand& bestand);

// A buffer whose start is aligned for unbuffered I/O (4096 bytes), zero-filled.
struct UitgelijndeBuffer {
    explicit UitgelijndeBuffer(size_t lengte);
    uint8_t* data() const { return data_.get(); }
    size_t size() const { return lengte_; }
    std::span<uint8_t> span() const { return {data_.get(), lengte_}; }

private:
    struct Vrij {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, Vrij> data_;
    size_t lengte_ = 0;
};

// FSCTL_LOCK_VOLUME on the drive's device: a block device is opened a second time with O_EXCL, which
// the kernel refuses (EBUSY) while the volume is mounted or otherwise claimed; an image file gets an
// exclusive non-blocking flock. The lock lasts as long as the returned handle (FSCTL_UNLOCK_VOLUME is
// closing it).
tl::expected<Bestand, OsFout> vergrendel_volume(const std::string& pad, const Bestand& open);

}  // namespace platform
