/*
 * Answers questions about the process's surroundings from environment variables, the user database
 * and the mount table. The environment lookups go through omgeving, which treats a value that is
 * not valid UTF-8 as not set, and the functions above it add defaults or fallbacks. Results are
 * copies, and nothing is cached.
 */
#include "platform/omgeving.hpp"
#include "platform/koppelpunt.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool geldige_utf8(const std::string& t) {
    size_t i = 0;
    while (i < t.size()) {
        unsigned char b = static_cast<unsigned char>(t[i]);
        // The leading bits give the length: 0xE2 >> 4 is 14, so three bytes. A continuation byte
        // at the start, or 0xF8 and higher, gives 0 and is refused.
        size_t lengte = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (lengte == 0 || i + lengte > t.size()) return false;
        // Keeps the payload bits of the first byte: 0x7F >> 3 = 0x0F for three bytes. A single
        // byte is taken whole, since the shifted mask would drop one of its bits.
        uint32_t punt = lengte == 1 ? b : b & (0x7Fu >> lengte);
        for (size_t k = 1; k < lengte; ++k) {
            unsigned char volg = static_cast<unsigned char>(t[i + k]);
            if ((volg & 0xC0) != 0x80) return false;
            // E2 82 AC grows from 0x2 through 0x82 to 0x20AC.
            punt = (punt << 6) | (volg & 0x3Fu);
        }
        // The smallest code point that needs each length, indexed by that length. C0 80 decodes to
        // 0, below 0x80, and is refused as overlong.
        static constexpr uint32_t KLEINSTE[] = {0, 0, 0x80, 0x800, 0x10000};
        if (punt < KLEINSTE[lengte] || punt > 0x10FFFF || (punt >= 0xD800 && punt <= 0xDFFF)) return false;
        i += lengte;
    }
    return true;
}

std::optional<std::string> thuis_van_uid(const char* variabele) {
    auto waarde = omgeving(variabele);
    // strtoul turns an empty text into 0, which is root's number, so empty has to be refused
    // first.
    if (!waarde || waarde->empty()) return std::nullopt;
    char* eind = nullptr;
    unsigned long uid = std::strtoul(waarde->c_str(), &eind, 10);
    // The number must fill the whole value; "1000x" is refused.
    if (eind == nullptr || *eind != '\0') return std::nullopt;
    struct passwd pw {};
    struct passwd* gevonden = nullptr;
    std::string buffer(16384, '\0');
    if (::getpwuid_r(static_cast<uid_t>(uid), &pw, buffer.data(), buffer.size(), &gevonden) != 0 || gevonden == nullptr ||
        pw.pw_dir == nullptr)
        return std::nullopt;
    // pw_dir points into the local buffer, so the text is copied out before that goes away.
    return std::string(pw.pw_dir);
}

}  // namespace

std::optional<std::string> omgeving(const std::string& naam) {
    const char* waarde = std::getenv(naam.c_str());
    if (waarde == nullptr) return std::nullopt;
    std::string tekst(waarde);
    if (!geldige_utf8(tekst)) return std::nullopt;
    return tekst;
}

std::string windows_variabele(const std::string& naam) {
    // A variable that is set but empty is returned empty; the defaults below serve only a missing
    // or invalid one.
    if (auto waarde = omgeving(naam)) return *waarde;
    if (naam == "SystemRoot") return "C:\\Windows";
    if (naam == "ProgramFiles") return "C:\\Program Files";
    if (naam == "ProgramFiles(x86)") return "C:\\Program Files (x86)";
    if (naam == "ProgramData") return "C:\\ProgramData";
    if (naam == "SystemDrive") return "C:";
    return {};
}

char systeem_letter() {
    const std::string waarde = windows_variabele("SystemDrive");
    // The empty test covers a SystemDrive that is set to nothing, where waarde has no first
    // character to use.
    return waarde.empty() ? 'C' : waarde[0];
}

std::optional<std::string> lokale_appdata() {
    // A relative XDG_DATA_HOME is passed over, because its meaning would change with the working
    // folder.
    if (auto xdg = omgeving("XDG_DATA_HOME"); xdg && !xdg->empty() && (*xdg)[0] == '/') return *xdg;
    auto thuis = omgeving("HOME");
    if (!thuis || thuis->empty()) return std::nullopt;
    return *thuis + "/.local/share";
}

std::optional<std::string> thuismap() {
    // When the number is missing, malformed or unknown to the user database, the next source is
    // tried. HOME comes last because in an elevated run it may name root's folder.
    if (auto pk = thuis_van_uid("PKEXEC_UID")) return pk;
    if (auto su = thuis_van_uid("SUDO_UID")) return su;
    auto thuis = omgeving("HOME");
    if (!thuis || thuis->empty()) return std::nullopt;
    return thuis;
}

std::vector<std::string> koppelpunten() {
    std::vector<std::string> uit;
    for (auto& k : koppeltabel()) uit.push_back(std::move(k.punt));
    return uit;
}

std::optional<std::string> werkmap() {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) == nullptr) return std::nullopt;
    return std::string(buffer);
}

std::optional<std::string> echt_pad(const std::string& pad) {
    char* uit = ::realpath(pad.c_str(), nullptr);
    if (uit == nullptr) return std::nullopt;
    std::string tekst(uit);
    // realpath allocates the result when it is given no buffer, so it is freed here once copied.
    std::free(uit);
    return tekst;
}

}  // namespace platform
