#include "platform/schrijfmap.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr int MAP_VLAGGEN = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::optional<std::string> lees_regel(const std::string& pad) {
    std::ifstream in(pad);
    std::string regel;
    if (!in || !std::getline(in, regel)) return std::nullopt;
    return regel;
}

std::optional<dev_t> lees_dev(const std::string& pad) {
    auto regel = lees_regel(pad);
    unsigned grote = 0, kleine = 0;
    if (!regel || std::sscanf(regel->c_str(), "%u:%u", &grote, &kleine) != 2) return std::nullopt;
    return makedev(grote, kleine);
}

std::string sys_pad(dev_t dev) { return "/sys/dev/block/" + std::to_string(major(dev)) + ":" + std::to_string(minor(dev)); }

// The whole disk a partition belongs to; the device itself when it is no partition.
dev_t schijf_van(dev_t dev) {
    if (::access((sys_pad(dev) + "/partition").c_str(), F_OK) == 0)
        if (auto ouder = lees_dev(sys_pad(dev) + "/../dev")) return *ouder;
    return dev;
}

// The file behind a loop device (or behind the loop disk a loop partition belongs to).
std::optional<std::string> loop_bestand(dev_t dev) {
    if (auto pad = lees_regel(sys_pad(dev) + "/loop/backing_file")) return pad;
    return lees_regel(sys_pad(schijf_van(dev)) + "/loop/backing_file");
}

// The "source" field of the mount of the file system with this device number.
std::optional<std::string> koppel_bron(dev_t dev) {
    std::ifstream in("/proc/self/mountinfo");
    std::string regel;
    std::string gezocht = std::to_string(major(dev)) + ":" + std::to_string(minor(dev));
    while (std::getline(in, regel)) {
        std::istringstream velden(regel);
        std::string id, ouder, nummers;
        velden >> id >> ouder >> nummers;
        if (nummers != gezocht) continue;
        auto streep = regel.find(" - ");
        if (streep == std::string::npos) continue;
        std::istringstream rest(regel.substr(streep + 3));
        std::string type, bron;
        rest >> type >> bron;
        return bron;
    }
    return std::nullopt;
}

bool zelfde_bestand(const struct stat& a, const std::string& pad) {
    struct stat b {};
    return ::stat(pad.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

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

tl::expected<uint64_t, OsFout> apparaat_van_pad(const std::string& pad) {
    fs::path p = fs::absolute(pad);
    for (;;) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) return static_cast<uint64_t>(st.st_dev);
        if (errno != ENOENT && errno != ENOTDIR) return tl::unexpected(laatste_fout());
        if (!p.has_parent_path() || p.parent_path() == p) return tl::unexpected(fout_van_code(ENOENT));
        p = p.parent_path();
    }
}

bool schrijft_op_bron(const std::string& bron_pad, const std::string& doelmap) {
    struct stat bron {};
    if (::stat(bron_pad.c_str(), &bron) != 0) return false;
    auto doel = apparaat_van_pad(doelmap);
    if (!doel) return false;
    dev_t dev = static_cast<dev_t>(*doel);
    // The device the target's file system comes from: its own number for a block-device file system,
    // else what its mount names (a FUSE mount of a device or an image file).
    std::optional<dev_t> blok;
    std::optional<std::string> bestand;
    if (::access(sys_pad(dev).c_str(), F_OK) == 0) blok = dev;
    if (auto bron_veld = koppel_bron(dev)) {
        struct stat st {};
        if (::stat(bron_veld->c_str(), &st) == 0) {
            if (S_ISBLK(st.st_mode)) blok = st.st_rdev;
            else if (S_ISREG(st.st_mode)) bestand = *bron_veld;
        }
    }
    if (blok && !bestand) bestand = loop_bestand(*blok);
    if (S_ISBLK(bron.st_mode)) {
        if (!blok) return false;
        return *blok == bron.st_rdev || schijf_van(*blok) == bron.st_rdev;
    }
    return bestand && zelfde_bestand(bron, *bestand);
}

}  // namespace platform
