#include "platform/zelfde_opslag.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "platform/bestand.hpp"
#include "platform/koppelpunt.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t GEEN_EINDE = std::numeric_limits<uint64_t>::max();
// Loops over loops over mapper devices: deeper than this is a cycle or a trap, not storage.
constexpr int MAX_DIEPTE = 8;

uint64_t plus(uint64_t a, uint64_t b) { return a > GEEN_EINDE - b ? GEEN_EINDE : a + b; }


std::optional<uint64_t> lees_getal(const std::string& pad) {
    auto regel = lees_eerste_regel(pad);
    if (!regel) return std::nullopt;
    try {
        size_t gelezen = 0;
        uint64_t waarde = std::stoull(*regel, &gelezen, 10);
        if (gelezen == 0) return std::nullopt;
        return waarde;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<dev_t> lees_dev(const std::string& pad) {
    auto regel = lees_eerste_regel(pad);
    unsigned grote = 0, kleine = 0;
    if (!regel || std::sscanf(regel->c_str(), "%u:%u", &grote, &kleine) != 2) return std::nullopt;
    return makedev(grote, kleine);
}

std::string nummer_tekst(dev_t dev) { return std::to_string(major(dev)) + ":" + std::to_string(minor(dev)); }

std::string sys_map(dev_t dev) { return "/sys/dev/block/" + nummer_tekst(dev); }

bool bestaat(const std::string& pad) { return ::access(pad.c_str(), F_OK) == 0; }

// The kernel's huge_encode_dev form of the loop status fields.
dev_t uit_kernvorm(uint64_t waarde) {
    auto grote = static_cast<unsigned>((waarde & 0xfff00) >> 8);
    auto kleine = static_cast<unsigned>((waarde & 0xff) | ((waarde >> 12) & 0xfff00));
    return makedev(grote, kleine);
}

// What a loop disk shows: the stretch [offset, offset + sizelimit) of its backing file.
struct LoopAchter {
    std::optional<struct stat> bestand;  // the backing inode, as stat sees it
    uint64_t offset = 0;
    uint64_t grens = 0;  // 0: up to the end
};

// The loop status from the device itself (it names the backing inode, whatever became of its name:
// renamed, deleted with a hard link left); sysfs' backing_file text when the device cannot be opened.
std::optional<LoopAchter> loop_achter(dev_t schijf) {
    const std::string map = sys_map(schijf);
    if (!bestaat(map + "/loop")) return std::nullopt;
    LoopAchter uit;
    std::string knoop;
    {
        std::ifstream in(map + "/uevent");
        std::string regel;
        while (std::getline(in, regel))
            if (regel.rfind("DEVNAME=", 0) == 0) knoop = "/dev/" + regel.substr(8);
    }
    int fd = knoop.empty() ? -1 : ::open(knoop.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) {
        Bestand apparaat(fd);
        struct stat st {};
        loop_info64 info {};
        if (::fstat(fd, &st) == 0 && S_ISBLK(st.st_mode) && st.st_rdev == schijf) {
            if (::ioctl(fd, LOOP_GET_STATUS64, &info) == 0) {
                struct stat achter {};
                achter.st_dev = uit_kernvorm(info.lo_device);
                achter.st_ino = static_cast<ino_t>(info.lo_inode);
                achter.st_rdev = uit_kernvorm(info.lo_rdevice);
                achter.st_mode = info.lo_rdevice != 0 ? S_IFBLK : S_IFREG;
                uit.bestand = achter;
                uit.offset = info.lo_offset;
                uit.grens = info.lo_sizelimit;
                return uit;
            }
            if (errno == ENXIO) return std::nullopt;  // nothing bound to it
        }
    }
    auto naam = lees_eerste_regel(map + "/loop/backing_file");
    if (!naam) return std::nullopt;
    struct stat st {};
    if (::stat(naam->c_str(), &st) == 0) uit.bestand = st;
    uit.offset = lees_getal(map + "/loop/offset").value_or(0);
    uit.grens = lees_getal(map + "/loop/sizelimit").value_or(0);
    return uit;
}

void voeg_toe(Opslagen& in, const Opslag& o) {
    if (o.begin < o.eind && std::find(in.begin(), in.end(), o) == in.end()) in.push_back(o);
}

void van_bestand(const struct stat& st, uint64_t begin, uint64_t eind, int diepte, Opslagen& uit);

// The bytes [begin, eind) of a block device: its part of the whole disk, and what that disk shows
// (a loop disk's backing file, a mapper or RAID device's members, whole: their layout is not traced).
void van_apparaat(dev_t dev, uint64_t begin, uint64_t eind, int diepte, Opslagen& uit) {
    if (diepte > MAX_DIEPTE) return;
    const std::string map = sys_map(dev);
    dev_t schijf = dev;
    if (bestaat(map + "/partition")) {
        auto ouder = lees_dev(map + "/../dev");
        auto start = lees_getal(map + "/start");
        auto sectoren = lees_getal(map + "/size");
        if (ouder && start && sectoren) {
            schijf = *ouder;
            uint64_t lengte = *sectoren > GEEN_EINDE / 512 ? GEEN_EINDE : *sectoren * 512;
            uint64_t basis = *start > GEEN_EINDE / 512 ? GEEN_EINDE : *start * 512;
            eind = plus(basis, std::min(eind, lengte));
            begin = plus(basis, std::min(begin, lengte));
        }
    }
    voeg_toe(uit, Opslag{OpslagSoort::Apparaat, static_cast<uint64_t>(schijf), 0, begin, eind});
    if (auto loop = loop_achter(schijf); loop && loop->bestand) {
        uint64_t b = plus(loop->offset, begin);
        uint64_t e = eind == GEEN_EINDE ? GEEN_EINDE : plus(loop->offset, eind);
        if (loop->grens != 0) e = std::min(e, plus(loop->offset, loop->grens));
        van_bestand(*loop->bestand, b, e, diepte + 1, uit);
    }
    const std::string leden = sys_map(schijf) + "/slaves";
    if (DIR* lijst = ::opendir(leden.c_str())) {
        while (dirent* item = ::readdir(lijst)) {
            if (item->d_name[0] == '.') continue;
            if (auto lid = lees_dev(leden + "/" + item->d_name + "/dev")) van_apparaat(*lid, 0, GEEN_EINDE, diepte + 1, uit);
        }
        ::closedir(lijst);
    }
}

void van_bestand(const struct stat& st, uint64_t begin, uint64_t eind, int diepte, Opslagen& uit) {
    if (S_ISBLK(st.st_mode)) {
        van_apparaat(st.st_rdev, begin, eind, diepte, uit);
    } else if (S_ISREG(st.st_mode)) {
        voeg_toe(uit, Opslag{OpslagSoort::Bestand, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), begin, eind});
    }
}

// What a mounted file system lies on: its own block device when it has one (ext4 on /dev/sdb1),
// else what its mount names when that is an absolute path (a FUSE mount of a device or an image
// file). A source such as "tmpfs" or "server:/share" traces to nothing.
Opslagen van_koppeling(const KoppelInfo& k) {
    Opslagen uit;
    const auto dev = static_cast<dev_t>(k.dev);
    if (bestaat(sys_map(dev))) van_apparaat(dev, 0, GEEN_EINDE, 0, uit);
    struct stat st {};
    if (!k.bron.empty() && k.bron[0] == '/' && ::stat(k.bron.c_str(), &st) == 0) van_bestand(st, 0, GEEN_EINDE, 0, uit);
    return uit;
}

bool geclaimd(const std::string& apparaat) {
    int fd = ::open(apparaat.c_str(), O_RDONLY | O_EXCL | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EBUSY;
}

// An open file as /proc/<pid>/fdinfo describes it. Read as text, so that nothing is asked of the
// file's own file system (a hung FUSE or network mount would hang a stat).
struct OpenBestand {
    uint64_t mount = 0;
    uint64_t ino = 0;
    bool schrijft = false;
};

std::optional<OpenBestand> open_bestand(const std::string& fdinfo) {
    std::ifstream in(fdinfo);
    std::string regel;
    OpenBestand uit;
    bool met_ino = false, met_mount = false;
    while (std::getline(in, regel)) {
        std::istringstream velden(regel);
        std::string veld;
        velden >> veld;
        if (veld == "flags:") {
            unsigned long vlaggen = 0;
            velden >> std::oct >> vlaggen;
            uit.schrijft = (vlaggen & O_ACCMODE) != O_RDONLY;
        } else if (veld == "mnt_id:") {
            met_mount = static_cast<bool>(velden >> uit.mount);
        } else if (veld == "ino:") {
            met_ino = static_cast<bool>(velden >> uit.ino);
        }
    }
    if (!met_ino || !met_mount) return std::nullopt;
    return uit;
}

// Another process holds a file of the storage open for writing: a FUSE file system on an image
// (ntfs-3g), whose mount names the image only by the text it was given, which a rename, or a delete
// beside a hard link, leaves behind; or a virtual machine on it.
bool elders_open_voor_schrijven(const Opslagen& opslag) {
    std::map<uint64_t, uint64_t> dev_van_mount;
    for (const auto& k : koppelinfo()) dev_van_mount[k.id] = k.dev;
    auto hoort_erbij = [&](const OpenBestand& b) {
        auto dev = dev_van_mount.find(b.mount);
        if (dev == dev_van_mount.end()) return false;
        return std::any_of(opslag.begin(), opslag.end(), [&](const Opslag& o) {
            return o.soort == OpslagSoort::Bestand && o.dev == dev->second && o.ino == b.ino;
        });
    };
    const std::string eigen = std::to_string(::getpid());
    DIR* processen = ::opendir("/proc");
    if (!processen) return false;
    bool gevonden = false;
    while (!gevonden) {
        dirent* proces = ::readdir(processen);
        if (!proces) break;
        const std::string pid = proces->d_name;
        if (pid.empty() || !std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) || pid == eigen)
            continue;
        const std::string map = "/proc/" + pid + "/fdinfo";
        DIR* fds = ::opendir(map.c_str());
        if (!fds) continue;
        while (dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            auto b = open_bestand(map + "/" + fd->d_name);
            if (b && b->schrijft && hoort_erbij(*b)) {
                gevonden = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(processen);
    return gevonden;
}

}  // namespace

Opslagen opslag_van(const std::string& pad) {
    Opslagen uit;
    struct stat st {};
    if (!pad.empty() && ::stat(pad.c_str(), &st) == 0) van_bestand(st, 0, GEEN_EINDE, 0, uit);
    return uit;
}

Opslagen opslag_onder(const std::string& pad) {
    Opslagen uit;
    std::error_code fout;
    fs::path p = fs::absolute(pad.empty() ? "." : pad, fout);
    if (fout) return uit;
    struct stat st {};
    while (::stat(p.c_str(), &st) != 0) {
        if (!p.has_parent_path() || p.parent_path() == p) return uit;
        p = p.parent_path();
    }
    voeg_toe(uit, Opslag{OpslagSoort::Bestandssysteem, static_cast<uint64_t>(st.st_dev), 0, 0, GEEN_EINDE});
    for (const auto& k : koppelinfo()) {
        if (k.dev != static_cast<uint64_t>(st.st_dev)) continue;
        for (const auto& o : van_koppeling(k)) voeg_toe(uit, o);
    }
    return uit;
}

bool zelfde_opslag(const Opslagen& a, const Opslagen& b) {
    for (const auto& x : a)
        for (const auto& y : b)
            if (x.soort == y.soort && x.dev == y.dev && x.ino == y.ino && x.begin < y.eind && y.begin < x.eind) return true;
    return false;
}

bool opslag_in_gebruik(const Opslagen& opslag) {
    if (opslag.empty()) return false;
    std::map<uint64_t, bool> gezien;  // bind mounts repeat one file system
    for (const auto& k : koppelinfo()) {
        auto [plek, nieuw] = gezien.try_emplace(k.dev, false);
        if (!nieuw) continue;
        if (zelfde_opslag(van_koppeling(k), opslag)) return true;
    }
    // A loop device over the storage that someone holds exclusively: mounted in another mount
    // namespace, or claimed by a volume manager.
    if (DIR* lijst = ::opendir("/sys/block")) {
        bool bezet = false;
        while (dirent* item = ::readdir(lijst)) {
            std::string naam = item->d_name;
            if (naam.rfind("loop", 0) != 0) continue;
            auto dev = lees_dev("/sys/block/" + naam + "/dev");
            if (!dev || !bestaat("/sys/block/" + naam + "/loop")) continue;
            Opslagen loop;
            van_apparaat(*dev, 0, GEEN_EINDE, 0, loop);
            if (zelfde_opslag(loop, opslag) && geclaimd("/dev/" + naam)) {
                bezet = true;
                break;
            }
        }
        ::closedir(lijst);
        if (bezet) return true;
    }
    return elders_open_voor_schrijven(opslag);
}

}  // namespace platform
