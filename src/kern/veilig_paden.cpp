// What may never be destroyed: whole drives, the system's and the programs' folders, a whole user
// folder, and the system files of Windows by name.
//
// The rules are applied to up to three readings of a path, and the first reason found decides:
//  1. the text as given, exactly as Windows' rules read it (so "C:\Windows\x" answers as on Windows);
//  2. the text with "." and ".." resolved (both separators), a relative path taken from the working
//     folder, so "C:\Users\Jan\..\..\Windows" or "x/../../usr" cannot slip past;
//  3. for a path of this system, the real folder above it (links and bind mounts resolved) joined with
//     the last component as given: a linked folder leads where the kernel would lead;
//  4. on this system, what the path is rather than how it is spelled ("//usr", "C:/../usr" beside a
//     folder named "C:", "link/", a bind mount): the folder the kernel would open for it is compared
//     with the protected folders by device and inode, and by the folder of its file system that each
//     mount on its way shows.
// The rules of this system (the root and every mount point, /usr and the other system folders, the
// user's home and /home) apply to the second, third and fourth readings.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "kern/tekst.hpp"
#include "kern/veilig.hpp"
#include "platform/kenmerken.hpp"
#include "platform/koppelpunt.hpp"
#include "platform/omgeving.hpp"

namespace kern {

namespace {

constexpr const char* HELE_SCHIJF =
    "Een hele schijf kan je hier niet vernietigen; gebruik \"Vrije ruimte wissen\" of formatteer de schijf.";
constexpr const char* SYSTEEMMAP = "Systeembestanden van Windows of programma's worden niet vernietigd.";
constexpr const char* GEBRUIKERSMAP =
    "Een volledige gebruikersmap kan je niet in één keer vernietigen; kies de mappen erin.";
constexpr const char* SYSTEEMBESTAND = "Systeembestand van Windows.";

constexpr std::array<const char*, 18> LINUX_SYSTEEMMAPPEN = {
    "/usr", "/etc", "/boot", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
    "/opt", "/var", "/proc", "/sys", "/dev", "/run", "/snap", "/root", "/srv"};

bool is_scheiding(char c) { return c == '/' || c == '\\'; }

enum class Vorm { Station, Netwerk, WindowsWortel, Linux, Relatief };

// A path split the way the rules look at it: a prefix, and the components after it.
struct Lezing {
    Vorm vorm = Vorm::Relatief;
    std::string voorvoegsel;  // "C:" or "\\server\share"; empty otherwise
    bool wortel = false;      // a separator follows the prefix (or starts the path)
    std::vector<std::string> delen;
};

Lezing lees(const std::string& tekst) {
    Lezing l;
    size_t i = 0;
    if (tekst.size() >= 2 && is_scheiding(tekst[0]) && is_scheiding(tekst[1])) {
        // \\server\share: both names belong to the prefix.
        l.vorm = Vorm::Netwerk;
        i = 2;
        for (int naam = 0; naam < 2; ++naam) {
            size_t eind = i;
            while (eind < tekst.size() && !is_scheiding(tekst[eind])) ++eind;
            l.voorvoegsel += (naam == 0 ? "\\\\" : "\\") + tekst.substr(i, eind - i);
            i = eind < tekst.size() ? eind + 1 : eind;
        }
        l.wortel = true;
    } else if (tekst.size() >= 2 && tekst[1] == ':' && static_cast<unsigned char>(tekst[0]) < 0x80 &&
               std::isalpha(static_cast<unsigned char>(tekst[0]))) {
        l.vorm = Vorm::Station;
        l.voorvoegsel = tekst.substr(0, 2);
        i = 2;
        if (i < tekst.size() && is_scheiding(tekst[i])) l.wortel = true;
    } else if (!tekst.empty() && tekst[0] == '/') {
        l.vorm = Vorm::Linux;
        l.wortel = true;
    } else if (!tekst.empty() && tekst[0] == '\\') {
        l.vorm = Vorm::WindowsWortel;
        l.wortel = true;
    }
    size_t begin = i;
    for (size_t j = i; j <= tekst.size(); ++j) {
        if (j == tekst.size() || is_scheiding(tekst[j])) {
            if (j > begin) l.delen.push_back(tekst.substr(begin, j - begin));
            begin = j + 1;
        }
    }
    return l;
}

// "." dropped, ".." taking the component before it away (never past the root).
std::vector<std::string> los_punten_op(const std::vector<std::string>& delen, bool heeft_wortel) {
    std::vector<std::string> uit;
    for (const auto& deel : delen) {
        if (deel == ".") continue;
        if (deel == "..") {
            if (!uit.empty() && uit.back() != "..") uit.pop_back();
            else if (!heeft_wortel) uit.push_back(deel);
            continue;
        }
        uit.push_back(deel);
    }
    return uit;
}

// What the rules see of one reading.
struct Kandidaat {
    std::string t;                     // lower case, "\" separators, no trailing separator
    bool heeft_ouder = false;
    std::optional<std::string> laatste;  // an ordinary last component, as given
    std::optional<std::string> linux;    // the absolute path of this system, "/" separators
};

std::string windows_tekst(const Lezing& l, const std::vector<std::string>& delen) {
    std::string t = l.voorvoegsel;
    if (l.vorm == Vorm::Linux || l.vorm == Vorm::WindowsWortel || (l.wortel && l.vorm == Vorm::Station)) t += "\\";
    for (size_t k = 0; k < delen.size(); ++k) {
        if (k > 0 || (l.vorm == Vorm::Netwerk)) t += "\\";
        t += delen[k];
    }
    while (!t.empty() && t.back() == '\\') t.pop_back();
    return kleine_letters(t);
}

// Reading 1: the text as given, as Windows reads it.
Kandidaat zoals_gegeven(const std::string& tekst) {
    Kandidaat k;
    std::string t = tekst;
    std::replace(t.begin(), t.end(), '/', '\\');
    t = kleine_letters(t);
    while (!t.empty() && t.back() == '\\') t.pop_back();
    k.t = t;
    Lezing l = lees(tekst);
    std::vector<std::string> delen;
    for (size_t i = 0; i < l.delen.size(); ++i)
        if (l.delen[i] != "." || (i == 0 && l.vorm == Vorm::Relatief)) delen.push_back(l.delen[i]);
    k.heeft_ouder = !delen.empty();
    if (!delen.empty() && delen.back() != ".." && delen.back() != ".") k.laatste = delen.back();
    return k;
}

Kandidaat uit_delen(const Lezing& l, const std::vector<std::string>& delen) {
    Kandidaat k;
    k.t = windows_tekst(l, delen);
    k.heeft_ouder = !delen.empty();
    if (!delen.empty() && delen.back() != "..") k.laatste = delen.back();
    if (l.vorm == Vorm::Linux) {
        std::string p;
        for (const auto& d : delen) p += "/" + d;
        k.linux = p.empty() ? "/" : p;
    }
    return k;
}

std::optional<std::vector<std::string>> werkmap_delen() {
    auto cwd = platform::werkmap();
    if (!cwd) return std::nullopt;
    return lees(*cwd).delen;
}

// Reading 2: dots resolved; a relative path of this system taken from the working folder.
std::optional<Kandidaat> opgelost(const std::string& tekst) {
    Lezing l = lees(tekst);
    if (l.vorm == Vorm::Relatief) {
        auto basis = werkmap_delen();
        if (!basis) return std::nullopt;
        basis->insert(basis->end(), l.delen.begin(), l.delen.end());
        l.delen = std::move(*basis);
        l.vorm = Vorm::Linux;
        l.wortel = true;
    }
    return uit_delen(l, los_punten_op(l.delen, l.wortel));
}

// Reading 3: the real folder above a path of this system, "/" alone being its separator.
std::optional<Kandidaat> werkelijk(const std::string& tekst) {
    if (tekst.empty() || tekst[0] == '\\') return std::nullopt;
    Lezing vorm = lees(tekst);
    if (vorm.vorm == Vorm::Station || vorm.vorm == Vorm::Netwerk) return std::nullopt;
    std::string absoluut = tekst;
    if (tekst[0] != '/') {
        auto cwd = platform::werkmap();
        if (!cwd) return std::nullopt;
        absoluut = *cwd + "/" + tekst;
    }
    std::vector<std::string> delen;
    size_t begin = 0;
    for (size_t j = 0; j <= absoluut.size(); ++j) {
        if (j == absoluut.size() || absoluut[j] == '/') {
            if (j > begin) delen.push_back(absoluut.substr(begin, j - begin));
            begin = j + 1;
        }
    }
    Lezing l;
    l.vorm = Vorm::Linux;
    l.wortel = true;
    if (delen.empty()) return uit_delen(l, {});
    std::string laatste = delen.back();
    if (laatste == "." || laatste == "..") {
        auto echt = platform::echt_pad(absoluut);
        if (!echt) return std::nullopt;
        return uit_delen(l, lees(*echt).delen);
    }
    delen.pop_back();
    // The longest existing start of the folder, resolved; the rest follows as written.
    std::vector<std::string> rest;
    for (;;) {
        std::string map;
        for (const auto& d : delen) map += "/" + d;
        if (map.empty()) map = "/";
        if (auto echt = platform::echt_pad(map)) {
            std::vector<std::string> uit = lees(*echt).delen;
            uit.insert(uit.end(), rest.rbegin(), rest.rend());
            uit = los_punten_op(uit, true);
            uit.push_back(laatste);
            return uit_delen(l, uit);
        }
        if (delen.empty()) return std::nullopt;
        rest.push_back(delen.back());
        delen.pop_back();
    }
}

bool gelijk_of_onder(const std::string& t, const std::string& map, char scheiding) {
    return t == map || (t.size() > map.size() && t.compare(0, map.size(), map) == 0 && t[map.size()] == scheiding);
}

// A short text that names a whole drive: "c:" (from "C:", "c:\\" or "c:/") or nothing at all (a lone
// separator, an empty path). Other names of one or two bytes are ordinary names.
bool noemt_schijf(const std::string& t) { return t.empty() || (t.size() == 2 && t[1] == ':'); }

// The user's home on this system (as given and as resolved), lower case; and /home, which holds them all.
bool is_thuismap(const std::string& linux_klein) {
    if (linux_klein == "/home") return true;
    auto thuis = platform::thuismap();
    if (!thuis) return false;
    std::string echt = platform::echt_pad(*thuis).value_or(*thuis);
    while (echt.size() > 1 && echt.back() == '/') echt.pop_back();
    return linux_klein == kleine_letters(echt) || linux_klein == kleine_letters(*thuis);
}

std::optional<std::string> regels(const Kandidaat& k) {
    // Whole drives.
    if (noemt_schijf(k.t) || !k.heeft_ouder) return std::string(HELE_SCHIJF);
    if (k.linux) {
        if (*k.linux == "/") return std::string(HELE_SCHIJF);
        auto punten = platform::koppelpunten();
        if (std::find(punten.begin(), punten.end(), *k.linux) != punten.end()) return std::string(HELE_SCHIJF);
    }
    // The system's and the programs' folders.
    for (const char* naam : {"SystemRoot", "ProgramFiles", "ProgramFiles(x86)", "ProgramData"}) {
        std::string map = kleine_letters(platform::windows_variabele(naam));
        if (gelijk_of_onder(k.t, map, '\\')) return std::string(SYSTEEMMAP);
    }
    std::optional<std::string> linux_klein;
    if (k.linux) {
        linux_klein = kleine_letters(*k.linux);
        // The home itself before the system folders: root's home, /root, is one of them.
        if (is_thuismap(*linux_klein)) return std::string(GEBRUIKERSMAP);
        for (const char* map : LINUX_SYSTEEMMAPPEN)
            if (gelijk_of_onder(*linux_klein, map, '/')) return std::string(SYSTEEMMAP);
    }
    // A whole user folder.
    std::string u = kleine_letters(platform::windows_variabele("USERPROFILE"));
    if (!u.empty() && (k.t == u || k.t == u + "\\appdata" || k.t == "c:\\users")) return std::string(GEBRUIKERSMAP);
    // System files by name, in any folder.
    if (k.laatste) {
        std::string naam = kleine_letters(*k.laatste);
        for (const char* systeem :
             {"system volume information", "pagefile.sys", "hiberfil.sys", "swapfile.sys", "$recycle.bin"})
            if (naam == systeem) return std::string(SYSTEEMBESTAND);
    }
    return std::nullopt;
}

// ---- reading 4: what the path is

std::string ouder_van(const std::string& pad) {
    auto slash = pad.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return pad.substr(0, slash);
}

// A folder as its file system holds it: the file system's number and the path from its root.
struct Plek {
    uint64_t apparaat = 0;
    std::string pad;
};

std::string plek_pad(const std::string& wortel, const std::string& rest) {
    if (rest.empty()) return wortel;
    return wortel == "/" ? rest : wortel + rest;
}

// The rest of a canonical path below a mount point ("" for the point itself, else from its "/").
std::optional<std::string> onder_punt(const std::string& pad, const std::string& punt) {
    if (punt == "/") return pad == "/" ? std::string() : pad;
    if (pad.compare(0, punt.size(), punt) != 0) return std::nullopt;
    if (pad.size() == punt.size()) return std::string();
    if (pad[punt.size()] != '/') return std::nullopt;
    return pad.substr(punt.size());
}

// Where each mount on the way to a canonical path shows it in its own file system: the mount's root
// folder there (a bind mount of a folder inside shows a deeper one) joined with the rest of the path.
std::vector<Plek> plekken_langs(const std::string& echt, const std::vector<platform::KoppelInfo>& tabel) {
    std::vector<Plek> uit;
    for (const auto& k : tabel)
        if (auto rest = onder_punt(echt, k.punt)) uit.push_back(Plek{k.dev, plek_pad(k.wortel, *rest)});
    return uit;
}

// The place of a canonical path through the mount it lies on: the one with the longest point, the last
// of those as the kernel stacks them.
std::optional<Plek> plek_van(const std::string& echt, const std::vector<platform::KoppelInfo>& tabel) {
    const platform::KoppelInfo* beste = nullptr;
    for (const auto& k : tabel)
        if (onder_punt(echt, k.punt) && (!beste || k.punt.size() >= beste->punt.size())) beste = &k;
    if (!beste) return std::nullopt;
    return Plek{beste->dev, plek_pad(beste->wortel, *onder_punt(echt, beste->punt))};
}

struct Beschermd {
    platform::Identiteit id;
    std::optional<Plek> plek;
};

std::vector<Beschermd> systeemmappen(const std::vector<platform::KoppelInfo>& tabel) {
    std::vector<Beschermd> uit;
    for (const char* map : LINUX_SYSTEEMMAPPEN) {
        auto echt = platform::echt_pad(map);
        auto id = echt ? platform::identiteit_van(*echt) : std::nullopt;
        if (id) uit.push_back(Beschermd{*id, plek_van(*echt, tabel)});
    }
    return uit;
}

// The folder the kernel would open for a path of this system, resolved: the path itself when it is a
// folder or ends in a separator (then a link is followed), or is anything else but a link; otherwise
// the folder above it, where only the link itself would go. For a path that does not exist (yet), the
// nearest folder above it that does. `zelf` tells whether that is the path itself.
struct Doel {
    std::string echt;
    bool zelf = false;
};

std::optional<Doel> doel_van(const std::string& pad) {
    // A text that does not begin with "/" (also "\x" or "E:\x") names something in the working folder.
    if (pad.empty()) return std::nullopt;
    std::string absoluut = pad;
    if (pad[0] != '/') {
        auto cwd = platform::werkmap();
        if (!cwd) return std::nullopt;
        absoluut = *cwd + "/" + pad;
    }
    std::string naam = platform::zonder_scheiding_achteraan(absoluut);
    std::string laatste = naam.substr(naam.find_last_of('/') + 1);
    bool zelf = naam.size() < absoluut.size() || naam == "/" || laatste == "." || laatste == "..";
    if (!zelf) {
        auto eigen = platform::lees_kenmerken(naam, false);
        zelf = eigen && !eigen->link;
    }
    std::string map = zelf ? absoluut : ouder_van(naam);
    for (;;) {
        if (auto echt = platform::echt_pad(map)) return Doel{*echt, zelf};
        if (map == "/") return std::nullopt;
        zelf = false;
        map = ouder_van(platform::zonder_scheiding_achteraan(map));
    }
}

std::optional<std::string> werkelijke_regels(const std::string& pad) {
    auto doel = doel_van(pad);
    if (!doel) return std::nullopt;
    const auto tabel = platform::koppelinfo();
    if (doel->zelf) {
        // The root, or the root of a mount: a drive.
        if (doel->echt == "/") return std::string(HELE_SCHIJF);
        for (const auto& k : tabel)
            if (k.punt == doel->echt) return std::string(HELE_SCHIJF);
        auto id = platform::identiteit_van(doel->echt);
        for (auto thuis : {platform::thuismap(), std::optional<std::string>("/home")}) {
            if (id && thuis && platform::identiteit_van(*thuis) == id) return std::string(GEBRUIKERSMAP);
        }
    }
    const auto beschermd = systeemmappen(tabel);
    // The folder or one above it is a system folder, by device and inode.
    for (std::string map = doel->echt;; map = ouder_van(map)) {
        if (auto id = platform::identiteit_van(map)) {
            for (const auto& b : beschermd)
                if (b.id == *id) return std::string(SYSTEEMMAP);
        }
        if (map == "/") break;
    }
    // A mount on the way shows a folder inside a system folder (a bind mount of it).
    for (const auto& plek : plekken_langs(doel->echt, tabel)) {
        for (const auto& b : beschermd) {
            if (b.plek && b.plek->apparaat == plek.apparaat && onder_punt(plek.pad, b.plek->pad))
                return std::string(SYSTEEMMAP);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> verboden_reden(const std::string& pad) {
    std::string tekst = geldige_utf8(pad);
    if (auto reden = regels(zoals_gegeven(tekst))) return reden;
    if (auto l = opgelost(tekst)) {
        if (auto reden = regels(*l)) return reden;
    }
    if (auto k = werkelijk(tekst)) {
        if (auto reden = regels(*k)) return reden;
    }
    // The bytes as given: what the kernel would open.
    return werkelijke_regels(pad);
}

}  // namespace kern
