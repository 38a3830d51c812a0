#include "platform/schrijven.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <fmt/format.h>

namespace platform {

namespace {

constexpr size_t UITLIJNING = 4096;
constexpr size_t GROTE_PAGINA = 2097152;

// The checked open, with O_NOFOLLOW unless asked to follow a link.
tl::expected<Bestand, OsFout> open_gewoon(const std::string& pad, int vlaggen, bool volg_link, bool blok_ook) {
    return open_gecontroleerd(AT_FDCWD, pad, vlaggen | (volg_link ? 0 : O_NOFOLLOW), blok_ook);
}

tl::expected<void, OsFout> sluit_anderen_uit(const Bestand& bestand) {
    while (::flock(bestand.fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return tl::unexpected(laatste_fout());
    }
    return {};
}

}  // namespace

tl::expected<Bestand, OsFout> open_om_te_overschrijven(const std::string& pad) {
    auto bestand = open_gewoon(pad, O_WRONLY | O_DSYNC, false, false);
    if (!bestand) return bestand;
    if (auto slot = sluit_anderen_uit(*bestand); !slot) return tl::unexpected(slot.error());
    return bestand;
}

tl::expected<Bestand, OsFout> open_rechtstreeks_lezen(const std::string& pad) {
    auto bestand = open_gewoon(pad, O_RDONLY | O_DIRECT, false, false);
    if (!bestand) return bestand;
    if (auto slot = sluit_anderen_uit(*bestand); !slot) return tl::unexpected(slot.error());
    return bestand;
}

tl::expected<Bestand, OsFout> open_gedeeld_lezen(const std::string& pad) { return open_gewoon(pad, O_RDONLY, false, false); }

tl::expected<Bestand, OsFout> open_gedeeld_schrijven(const std::string& pad) {
    return open_gewoon(pad, O_WRONLY, false, false);
}

tl::expected<Bestand, OsFout> open_lezen_schrijven(const std::string& pad) { return open_gewoon(pad, O_RDWR, true, true); }

tl::expected<Bestand, OsFout> heropen_rechtstreeks(const Bestand& bestand) {
    int huidig = ::fcntl(bestand.fd(), F_GETFL);
    if (huidig < 0) return tl::unexpected(laatste_fout());
    std::string pad = fmt::format("/proc/self/fd/{}", bestand.fd());
    int fd = ::open(pad.c_str(), (huidig & O_ACCMODE) | O_DIRECT | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return tl::unexpected(laatste_fout());
    return Bestand(fd);
}

tl::expected<void, OsFout> schrijf_vol(const Bestand& bestand, uint64_t pos, std::span<const uint8_t> data) {
    size_t klaar = 0;
    while (klaar < data.size()) {
        ssize_t n = ::pwrite(bestand.fd(), data.data() + klaar, data.size() - klaar, static_cast<off_t>(pos + klaar));
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(laatste_fout());
        }
        if (n == 0) return tl::unexpected(fout_van_code(ENOSPC));
        klaar += static_cast<size_t>(n);
    }
    return {};
}

tl::expected<size_t, OsFout> schrijf_eenmaal(const Bestand& bestand, std::span<const uint8_t> data) {
    for (;;) {
        ssize_t n = ::write(bestand.fd(), data.data(), data.size());
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return tl::unexpected(laatste_fout());
    }
}

tl::expected<void, OsFout> spoel(const Bestand& bestand) {
    while (::fdatasync(bestand.fd()) != 0) {
        if (errno != EINTR) return tl::unexpected(laatste_fout());
    }
    return {};
}

void vergeet_cache(const Bestand& bestand) { ::posix_fadvise(bestand.fd(), 0, 0, POSIX_FADV_DONTNEED); }

tl::expected<void, OsFout> zet_lengte(const Bestand& bestand, uint64_t lengte) {
    if (::ftruncate(bestand.fd(), static_cast<off_t>(lengte)) != 0) return tl::unexpected(laatste_fout());
    return {};
}

bool is_rechtstreeks(const Bestand& bestand) {
    int huidig = ::fcntl(bestand.fd(), F_GETFL);
    return huidig >= 0 && (huidig & O_DIRECT) != 0;
}

UitgelijndeBuffer::UitgelijndeBuffer(size_t lengte) : lengte_(lengte) {
    // A buffer of megabytes on the system's large pages: a few page faults to fill it instead of a
    // thousand, where the system lets a program ask for them.
    const size_t uitlijning = lengte >= GROTE_PAGINA ? GROTE_PAGINA : UITLIJNING;
    size_t ruimte = lengte == 0 ? uitlijning : (lengte + uitlijning - 1) / uitlijning * uitlijning;
    auto* p = static_cast<uint8_t*>(std::aligned_alloc(uitlijning, ruimte));
    if (p == nullptr) throw std::bad_alloc();
    if (uitlijning == GROTE_PAGINA) ::madvise(p, ruimte, MADV_HUGEPAGE);
    std::fill(p, p + ruimte, uint8_t{0});
    data_.reset(p);
}

void UitgelijndeBuffer::Vrij::operator()(uint8_t* p) const { std::free(p); }

tl::expected<Bestand, OsFout> vergrendel_volume(const std::string& pad, const Bestand& open) {
    struct stat st {};
    if (::fstat(open.fd(), &st) != 0) return tl::unexpected(laatste_fout());
    if (S_ISBLK(st.st_mode)) {
        // O_EXCL on a block device claims it; the kernel refuses while a file system is mounted on it.
        int fd = ::open(pad.c_str(), O_RDWR | O_EXCL | O_CLOEXEC);
        if (fd < 0) return tl::unexpected(laatste_fout());
        return Bestand(fd);
    }
    auto kopie = dupliceer(open);
    if (!kopie) return kopie;
    if (auto slot = sluit_anderen_uit(*kopie); !slot) return tl::unexpected(slot.error());
    return kopie;
}

}  // namespace platform
