/*
 * Parses the kernel's two mount tables into records and tells which mount holds a path. The
 * parsers take plain text, and thin wrappers feed them /proc/self/mounts and /proc/self/mountinfo.
 * koppeling_van resolves the path, reads the table afresh and keeps the deepest mount above it;
 * is_koppelpunt builds on that answer. No mount data is kept between calls, so a new mount shows
 * up at the next one.
 */
#include "platform/koppelpunt.hpp"

#include <sys/sysmacros.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace platform {
namespace fs = std::filesystem;

namespace {

// The mount table writes blanks, tabs, newlines and backslashes as \ooo; this gives them back.
std::string zonder_ontsnappingen(const std::string& veld) {
    std::string uit;
    for (size_t i = 0; i < veld.size(); ++i) {
        auto cijfer = [&](size_t j) { return j < veld.size() && veld[j] >= '0' && veld[j] <= '7'; };
        // "\040" becomes 0 * 64 + 4 * 8 + 0 = 32, a blank. A backslash without three octal digits
        // behind it, also at the end of the field, is copied as it stands.
        if (veld[i] == '\\' && cijfer(i + 1) && cijfer(i + 2) && cijfer(i + 3)) {
            uit.push_back(static_cast<char>((veld[i + 1] - '0') * 64 + (veld[i + 2] - '0') * 8 + (veld[i + 3] - '0')));
            i += 3;
        } else {
            uit.push_back(veld[i]);
        }
    }
    return uit;
}

bool ligt_onder(const std::string& pad, const std::string& punt) {
    // Needs its own case: in "/home" the character after the prefix "/" is 'h' and not a
    // separator, so the test below would refuse it.
    if (punt == "/") return true;
    // The prefix has to end where a component ends: "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab".
    return pad.compare(0, punt.size(), punt) == 0 && (pad.size() == punt.size() || pad[punt.size()] == '/');
}

std::string lees_tekst(const char* pad) {
    std::ifstream in(pad);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace


bool is_netwerk_fs(const std::string& fstype) {
    static const std::set<std::string> netwerk{"cifs", "smb3", "smbfs", "nfs", "nfs4", "fuse.sshfs", "sshfs"};
    return netwerk.count(fstype) > 0;
}

bool is_koppelpunt(const std::string& pad) {
    std::error_code fout;
    auto echt = fs::canonical(pad, fout);
    if (fout) return false;
    auto koppeling = koppeling_van(pad);
    // Compares with the resolved path, so a link that leads to a mount point counts as one too.
    return koppeling && koppeling->punt == echt.string();
}

std::vector<Koppeling> lees_koppeltabel(std::string_view tekst) {
    std::vector<Koppeling> uit;
    std::istringstream tabel{std::string(tekst)};
    std::string regel;
    while (std::getline(tabel, regel)) {
        std::istringstream velden(regel);
        std::string bron, punt, type;
        // Splits while the blanks inside names are still escaped; undoing the escapes first would
        // cut such a name in two. A line with fewer than three fields is skipped.
        if (!(velden >> bron >> punt >> type)) continue;
        uit.push_back(Koppeling{zonder_ontsnappingen(punt), zonder_ontsnappingen(bron), type});
    }
    return uit;
}

std::vector<Koppeling> koppeltabel() { return lees_koppeltabel(lees_tekst("/proc/self/mounts")); }

std::vector<KoppelInfo> lees_koppelinfo(std::string_view tekst) {
    std::vector<KoppelInfo> uit;
    std::istringstream tabel{std::string(tekst)};
    std::string regel;
    while (std::getline(tabel, regel)) {
        // id parent major:minor root point options [optional fields...] - fstype source superoptions
        std::istringstream velden(regel);
        std::string id, ouder, nummers, wortel, punt;
        if (!(velden >> id >> ouder >> nummers >> wortel >> punt)) continue;
        unsigned grote = 0, kleine = 0;
        if (std::sscanf(nummers.c_str(), "%u:%u", &grote, &kleine) != 2) continue;
        // The number of optional fields varies per line, so type and source are counted from this
        // separator and not from the start.
        auto streep = regel.find(" - ");
        if (streep == std::string::npos) continue;
        std::istringstream rest(regel.substr(streep + 3));
        std::string type, bron;
        if (!(rest >> type)) continue;
        // A missing source leaves bron empty and the record is still kept.
        rest >> bron;
        uit.push_back(KoppelInfo{static_cast<uint64_t>(makedev(grote, kleine)), zonder_ontsnappingen(wortel),
                                 zonder_ontsnappingen(punt), type, zonder_ontsnappingen(bron),
                                 std::strtoull(id.c_str(), nullptr, 10)});
    }
    return uit;
}

std::vector<KoppelInfo> koppelinfo() { return lees_koppelinfo(lees_tekst("/proc/self/mountinfo")); }

std::optional<Koppeling> koppeling_van(const std::string& pad) {
    std::error_code fout;
    auto echt = fs::canonical(pad, fout);
    if (fout) return std::nullopt;
    const std::string doel = echt.string();
    std::optional<Koppeling> beste;
    for (auto& k : koppeltabel()) {
        if (!ligt_onder(doel, k.punt)) continue;
        // Each candidate is a prefix of the same path, so equal length means the same mount point,
        // and >= lets the later entry win.
        if (!beste || k.punt.size() >= beste->punt.size()) beste = std::move(k);
    }
    return beste;
}

}  // namespace platform
