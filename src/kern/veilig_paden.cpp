// What may never be destroyed: whole drives, the system's and the programs' folders, a whole user
// folder, and the system files of Windows by name.
//
// The rules are applied to up to three readings of a path, and the first reason found decides:
//  1. the text as given, exactly as Windows' rules read it (so "C:\Windows\x" answers as on Windows);
//  2. the text with "." and ".." resolved (both separators), a relative path taken from the working
//     folder, so "C:\Users\Jan\..\..\Windows" or "x/../../usr" cannot slip past;
//  3. for a path of this system, the real folder above it (links and bind mounts resolved) joined with
//     the last component as given: a linked folder leads where the kernel would lead.
// The rules of this system (the root and every mount point, /usr and the other system folders, the
// user's home and /home) apply to the second and third readings.
#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "kern/tekst.hpp"
#include "kern/veilig.hpp"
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

std::optional<std::string> regels(const Kandidaat& k) {
    // Whole drives.
    if (k.t.size() < 3 || !k.heeft_ouder) return std::string(HELE_SCHIJF);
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
        for (const char* map : LINUX_SYSTEEMMAPPEN)
            if (gelijk_of_onder(*linux_klein, map, '/')) return std::string(SYSTEEMMAP);
    }
    // A whole user folder.
    std::string u = kleine_letters(platform::windows_variabele("USERPROFILE"));
    if (!u.empty() && (k.t == u || k.t == u + "\\appdata" || k.t == "c:\\users")) return std::string(GEBRUIKERSMAP);
    if (linux_klein) {
        if (*linux_klein == "/home") return std::string(GEBRUIKERSMAP);
        if (auto thuis = platform::thuismap()) {
            std::string echt = platform::echt_pad(*thuis).value_or(*thuis);
            while (echt.size() > 1 && echt.back() == '/') echt.pop_back();
            if (*linux_klein == kleine_letters(echt) || *linux_klein == kleine_letters(*thuis))
                return std::string(GEBRUIKERSMAP);
        }
    }
    // System files by name, in any folder.
    if (k.laatste) {
        std::string naam = kleine_letters(*k.laatste);
        for (const char* systeem :
             {"system volume information", "pagefile.sys", "hiberfil.sys", "swapfile.sys", "$recycle.bin"})
            if (naam == systeem) return std::string(SYSTEEMBESTAND);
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
    return std::nullopt;
}

}  // namespace kern
