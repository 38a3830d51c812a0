/*
 * Opens, measures, reads and maps files and block devices through descriptors that a Bestand owns
 * and closes. The path-based opens go through open_gecontroleerd; the size, read, cache and
 * mapping functions borrow the descriptor and leave it open. Reads hand their own position to
 * pread, so the descriptor's offset, which the search for holes moves, does not matter to them.
 */
#include "platform/bestand.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace platform {

// Without the self-test a self-move would close the descriptor and end up with -1. The source gets
// -1 so that its destructor does not close what is now owned here.
Bestand& Bestand::operator=(Bestand&& ander) noexcept {
    if (this != &ander) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = ander.fd_;
        ander.fd_ = -1;
    }
    return *this;
}

Bestand::~Bestand() {
    if (fd_ >= 0) ::close(fd_);
}

tl::expected<Bestand, OsFout> open_gecontroleerd(int map_fd, const std::string& pad, int vlaggen, bool blok_ook,
                                                 unsigned modus) {
    int fd = ::openat(map_fd, pad.c_str(), vlaggen | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, static_cast<mode_t>(modus));
    if (fd < 0) return tl::unexpected(laatste_fout());
    // Owned from here on, so the early returns below close the descriptor. Their error value is
    // built before that close runs, which therefore cannot replace the errno being reported.
    Bestand bestand(fd);
    struct stat st {};
    // The kind is asked of the descriptor, not of the path: the answer holds even if the name is
    // given to another file meanwhile.
    if (::fstat(fd, &st) != 0) return tl::unexpected(laatste_fout());
    if (S_ISDIR(st.st_mode)) return tl::unexpected(fout_van_code(EISDIR));
    if (!S_ISREG(st.st_mode) && !(blok_ook && S_ISBLK(st.st_mode))) return tl::unexpected(fout_van_code(ENODEV));
    // Blocking from here on: regular files and block devices do not honour O_NONBLOCK anyway.
    int huidig = ::fcntl(fd, F_GETFL);
    if (huidig >= 0) ::fcntl(fd, F_SETFL, huidig & ~O_NONBLOCK);
    return bestand;
}

tl::expected<Bestand, OsFout> open_om_te_lezen(const std::string& pad) {
    return open_gecontroleerd(AT_FDCWD, pad, O_RDONLY, true);
}

tl::expected<Bestand, OsFout> open_zonder_link_te_lezen(const std::string& pad) {
    return open_gecontroleerd(AT_FDCWD, pad, O_RDONLY | O_NOFOLLOW, true);
}

tl::expected<uint64_t, OsFout> apparaat_lengte(const Bestand& bestand) {
    struct stat st {};
    if (::fstat(bestand.fd(), &st) != 0) return tl::unexpected(laatste_fout());
    // st_size is 0 for a block device, so its length has to be asked of the device.
    if (S_ISBLK(st.st_mode)) {
        uint64_t lengte = 0;
        if (::ioctl(bestand.fd(), BLKGETSIZE64, &lengte) != 0) return tl::unexpected(laatste_fout());
        return lengte;
    }
    return static_cast<uint64_t>(st.st_size);
}

tl::expected<uint64_t, OsFout> bestand_grootte(const Bestand& bestand) { return apparaat_lengte(bestand); }

tl::expected<uint64_t, OsFout> aantal_namen(const Bestand& bestand) {
    struct stat st {};
    if (::fstat(bestand.fd(), &st) != 0) return tl::unexpected(laatste_fout());
    return static_cast<uint64_t>(st.st_nlink);
}

tl::expected<size_t, OsFout> lees_vol_over_gaten(const Bestand& bestand, uint64_t pos, uint8_t* buffer, size_t lengte) {
    // Where the data goes on from pos; a file system or device that cannot tell reads as usual.
    off_t data = ::lseek(bestand.fd(), static_cast<off_t>(pos), SEEK_DATA);
    size_t gat = 0;
    if (data < 0 && errno == ENXIO) {
        // No data from pos on: the rest of the file is a hole (or pos lies at or past its end).
        struct stat st {};
        if (::fstat(bestand.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return lees_vol(bestand, pos, buffer, lengte);
        const uint64_t grootte = static_cast<uint64_t>(st.st_size);
        // With a size of 10000, pos 8192 and lengte 4096 this gives 1808 zeros. pos is compared
        // first because the unsigned subtraction would wrap past the end.
        gat = pos >= grootte ? 0 : static_cast<size_t>(std::min<uint64_t>(lengte, grootte - pos));
        std::fill(buffer, buffer + gat, uint8_t{0});
        return gat;
    }
    // Example: pos 4096, lengte 8192 and data from 8192 on give gat 4096: half is zeroed, lees_vol
    // reads the rest from 8192. If lseek failed for another reason, gat stays 0 and everything is
    // read. A later hole within the range is read normally.
    if (data > static_cast<off_t>(pos)) gat = static_cast<size_t>(std::min<uint64_t>(lengte, static_cast<uint64_t>(data) - pos));
    std::fill(buffer, buffer + gat, uint8_t{0});
    if (gat == lengte) return gat;
    auto rest = lees_vol(bestand, pos + gat, buffer + gat, lengte - gat);
    if (!rest) return rest;
    return gat + *rest;
}

tl::expected<size_t, OsFout> lees_vol(const Bestand& bestand, uint64_t pos, uint8_t* buffer, size_t lengte) {
    size_t gelezen = 0;
    while (gelezen < lengte) {
        ssize_t n = ::pread(bestand.fd(), buffer + gelezen, lengte - gelezen, static_cast<off_t>(pos + gelezen));
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(laatste_fout());
        }
        if (n == 0) break;
        gelezen += static_cast<size_t>(n);
    }
    return gelezen;
}

bool staat_in_cache(const Bestand& bestand, uint64_t pos, uint64_t lengte) {
    if (lengte == 0) return true;
    // cachestat(2), Linux 6.5 on; the system headers of this build may predate it, and its number is
    // the same in the tables of these architectures.
#if defined(SYS_cachestat)
    constexpr long CACHESTAT = SYS_cachestat;
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__riscv)
    constexpr long CACHESTAT = 451;
#else
    constexpr long CACHESTAT = -1;
#endif
    if (CACHESTAT < 0) return false;
    // The kernel reads Bereik and fills Stand as raw memory: the order and 64-bit width of their
    // fields must stay as they are.
    struct Bereik {
        uint64_t begin, lengte;
    };
    struct Stand {
        uint64_t in_cache, vuil, wordt_geschreven, verdreven, kort_verdreven;
    };
    static const uint64_t pagina = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    // Rounds outward to whole pages: with pages of 4096, pos 5000 and lengte 4000 give van 1 and
    // tot 3, so two pages are counted.
    const uint64_t van = pos / pagina, tot = (pos + lengte + pagina - 1) / pagina;
    Bereik bereik{van * pagina, (tot - van) * pagina};
    Stand stand{};
    if (::syscall(CACHESTAT, bestand.fd(), &bereik, &stand, 0) != 0) return false;
    return stand.in_cache >= tot - van;
}

tl::expected<Bestand, OsFout> dupliceer(const Bestand& bestand) {
    int fd = ::fcntl(bestand.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return tl::unexpected(laatste_fout());
    return Bestand(fd);
}

Kaart& Kaart::operator=(Kaart&& ander) noexcept {
    if (this != &ander) {
        if (begin_ != nullptr) ::munmap(const_cast<void*>(begin_), lengte_);
        begin_ = ander.begin_;
        lengte_ = ander.lengte_;
        ander.begin_ = nullptr;
    }
    return *this;
}

Kaart::~Kaart() {
    if (begin_ != nullptr) ::munmap(const_cast<void*>(begin_), lengte_);
}

tl::expected<Kaart, OsFout> breng_in_kaart(const Bestand& bestand, uint64_t lengte) {
    if (lengte == 0 || lengte > SIZE_MAX) return tl::unexpected(fout_van_code(EINVAL));
    // The mapping outlives the descriptor, so bestand may be closed first. lengte must stay within
    // the file's size: touching a page wholly past the end raises SIGBUS.
    void* p = ::mmap(nullptr, static_cast<size_t>(lengte), PROT_READ, MAP_PRIVATE, bestand.fd(), 0);
    if (p == MAP_FAILED) return tl::unexpected(laatste_fout());
    return Kaart(p, static_cast<size_t>(lengte));
}

std::optional<std::string> lees_eerste_regel(const std::string& pad) {
    std::ifstream in(pad);
    std::string regel;
    // An empty file gives nothing; a file that starts with a newline gives an empty string.
    if (!in || !std::getline(in, regel)) return std::nullopt;
    return regel;
}

}  // namespace platform
