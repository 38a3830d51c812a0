#include "platform/schrijfmap.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <optional>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int MAP_VLAGGEN = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

// The folder is opened first and only made when it is missing: a restore of many files into
// existing folders costs one call per folder, not two.
tl::expected<Bestand, OsFout> maak_en_open_map(const std::string& pad) {
    int fd = ::open(pad.c_str(), MAP_VLAGGEN);
    if (fd < 0 && errno == ENOENT) {
        std::error_code fout;
        fs::create_directories(pad, fout);
        if (fout) return tl::unexpected(fout_van_code(fout.value()));
        fd = ::open(pad.c_str(), MAP_VLAGGEN);
    }
    if (fd < 0) return tl::unexpected(laatste_fout());
    return Bestand(fd);
}

tl::expected<Bestand, OsFout> maak_submap(const Bestand& map, const std::string& naam) {
    int fd = ::openat(map.fd(), naam.c_str(), MAP_VLAGGEN | O_NOFOLLOW);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(map.fd(), naam.c_str(), 0777) != 0 && errno != EEXIST) return tl::unexpected(laatste_fout());
        fd = ::openat(map.fd(), naam.c_str(), MAP_VLAGGEN | O_NOFOLLOW);
    }
    if (fd < 0) return tl::unexpected(laatste_fout());
    return Bestand(fd);
}

bool bestaat_in(const Bestand& map, const std::string& naam) {
    struct stat st {};
    return ::fstatat(map.fd(), naam.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

tl::expected<Bestand, OsFout> maak_nieuw_bestand(const Bestand& map, const std::string& naam) {
    int fd = ::openat(map.fd(), naam.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return tl::unexpected(laatste_fout());
    return Bestand(fd);
}

tl::expected<void, OsFout> schrijf_alles(const Bestand& bestand, const uint8_t* data, size_t lengte) {
    size_t geschreven = 0;
    while (geschreven < lengte) {
        ssize_t n = ::write(bestand.fd(), data + geschreven, lengte - geschreven);
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(laatste_fout());
        }
        geschreven += static_cast<size_t>(n);
    }
    return {};
}

tl::expected<void, OsFout> sla_over(const Bestand& bestand, uint64_t n) {
    off_t nu = ::lseek(bestand.fd(), 0, SEEK_CUR);
    if (nu < 0) return tl::unexpected(laatste_fout());
    if (n > static_cast<uint64_t>(std::numeric_limits<off_t>::max() - nu)) return tl::unexpected(fout_van_code(EFBIG));
    if (::lseek(bestand.fd(), static_cast<off_t>(n), SEEK_CUR) < 0) return tl::unexpected(laatste_fout());
    return {};
}

tl::expected<void, OsFout> zet_wijzigtijd(const Bestand& bestand, int64_t seconden) {
    struct timespec tijden[2];
    tijden[0].tv_sec = 0;
    tijden[0].tv_nsec = UTIME_OMIT;
    tijden[1].tv_sec = static_cast<time_t>(seconden);
    tijden[1].tv_nsec = 0;
    if (::futimens(bestand.fd(), tijden) != 0) return tl::unexpected(laatste_fout());
    return {};
}

PadSoort soort_van_pad(const std::string& pad) {
    struct stat st {};
    if (::lstat(pad.c_str(), &st) != 0) return PadSoort::Ontbreekt;
    if (S_ISLNK(st.st_mode)) return PadSoort::Link;
    if (S_ISDIR(st.st_mode)) return PadSoort::Map;
    if (S_ISREG(st.st_mode)) return PadSoort::Bestand;
    return PadSoort::Anders;
}

tl::expected<std::vector<std::string>, OsFout> lijst_map(const std::string& pad) {
    int fd = ::open(pad.c_str(), MAP_VLAGGEN | O_NOFOLLOW);
    if (fd < 0) return tl::unexpected(laatste_fout());
    DIR* map = ::fdopendir(fd);
    if (!map) {
        auto fout = laatste_fout();
        ::close(fd);
        return tl::unexpected(fout);
    }
    std::vector<std::string> namen;
    errno = 0;
    while (dirent* e = ::readdir(map)) {
        std::string naam = e->d_name;
        if (naam != "." && naam != "..") namen.push_back(std::move(naam));
    }
    int fout = errno;
    ::closedir(map);
    if (fout != 0) return tl::unexpected(fout_van_code(fout));
    return namen;
}

tl::expected<void, OsFout> kopieer_bestand(const std::string& van, const Bestand& naar_map, const std::string& naam) {
    struct stat st {};
    if (::lstat(van.c_str(), &st) != 0) return tl::unexpected(laatste_fout());
    if (S_ISLNK(st.st_mode)) {
        std::vector<char> tekst(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(van.c_str(), tekst.data(), tekst.size() - 1);
        if (n < 0) return tl::unexpected(laatste_fout());
        tekst[static_cast<size_t>(n)] = '\0';
        if (::symlinkat(tekst.data(), naar_map.fd(), naam.c_str()) != 0) return tl::unexpected(laatste_fout());
        return {};
    }
    int in = ::open(van.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return tl::unexpected(laatste_fout());
    Bestand bron(in);
    if (::fstat(in, &st) != 0) return tl::unexpected(laatste_fout());
    if (!S_ISREG(st.st_mode)) return tl::unexpected(fout_van_code(ENODEV));
    auto uit = maak_nieuw_bestand(naar_map, naam);
    if (!uit) return tl::unexpected(uit.error());
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t pos = 0;
    for (;;) {
        auto n = lees_vol(bron, pos, buffer.data(), buffer.size());
        if (!n) return tl::unexpected(n.error());
        if (*n == 0) break;
        if (auto s = schrijf_alles(*uit, buffer.data(), *n); !s) return s;
        pos += *n;
    }
    ::fchmod(uit->fd(), st.st_mode & 07777);
    struct timespec tijden[2] = {st.st_atim, st.st_mtim};
    ::futimens(uit->fd(), tijden);
    return {};
}

}  // namespace platform
