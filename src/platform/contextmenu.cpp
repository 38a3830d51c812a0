/*
 * Finds the two service-menu files of the user and changes the menu text in one of them.
 * herschrijf_menu_naam builds the whole new content in memory, writes it to a temporary file
 * beside the target and renames that over it, so a reader sees either the old or the new file.
 */
#include "platform/contextmenu.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

namespace fs = std::filesystem;

std::vector<fs::path> contextmenu_bestanden() {
    fs::path data;
    // A relative XDG_DATA_HOME is ignored in favour of HOME; with neither usable the list is
    // empty. The paths are composed without looking whether the files exist.
    if (const char* d = std::getenv("XDG_DATA_HOME"); d && *d == '/') {
        data = d;
    } else if (const char* thuis = std::getenv("HOME"); thuis && *thuis) {
        data = fs::path(thuis) / ".local" / "share";
    } else {
        return {};
    }
    auto map = data / "kio" / "servicemenus";
    return {map / "NorviSalvVernietig-bestanden.desktop", map / "NorviSalvVernietig-mappen.desktop"};
}

namespace {

bool schrijf_alles(int fd, const std::string& inhoud) {
    size_t gedaan = 0;
    while (gedaan < inhoud.size()) {
        ssize_t n = write(fd, inhoud.data() + gedaan, inhoud.size() - gedaan);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        gedaan += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

bool herschrijf_menu_naam(const fs::path& bestand, std::string_view waarde) {
    std::error_code fout;
    // A link is resolved first, so that the rename replaces the file it leads to and the link
    // itself stays. A dangling link makes canonical set fout and ends in false.
    fs::path doel = fs::is_symlink(bestand, fout) ? fs::canonical(bestand, fout) : bestand;
    if (fout || !fs::is_regular_file(doel, fout)) return false;
    std::ifstream in(doel, std::ios::binary);
    if (!in) return false;
    std::stringstream gelezen;
    gelezen << in.rdbuf();
    const std::string oud = gelezen.str();

    // Walk the lines, keeping their endings; the first "Name=" inside a "[Desktop Action ...]" group
    // is ours. Localised Name[xx]= lines and every other line stay byte for byte.
    std::string nieuw;
    nieuw.reserve(oud.size() + waarde.size());
    bool in_actie = false, gedaan = false;
    size_t begin = 0;
    while (begin < oud.size()) {
        size_t eind = oud.find('\n', begin);
        size_t volgende = eind == std::string::npos ? oud.size() : eind + 1;
        std::string_view regel(oud.data() + begin, (eind == std::string::npos ? oud.size() : eind) - begin);
        std::string_view inhoud = regel;
        if (!inhoud.empty() && inhoud.back() == '\r') inhoud.remove_suffix(1);
        if (!inhoud.empty() && inhoud.front() == '[') {
            // Decided anew at each group header, so the Name= of a group that is no action is left
            // alone.
            in_actie = inhoud.rfind("[Desktop Action ", 0) == 0 && inhoud.back() == ']';
        } else if (in_actie && !gedaan && inhoud.rfind("Name=", 0) == 0) {
            nieuw += "Name=";
            nieuw += waarde;
            // For "Name=Oud\r\n", regel has 9 characters and inhoud 8, so substr(8) yields just
            // the "\r".
            nieuw += regel.substr(inhoud.size());  // the line's own "\r", when it had one
            if (eind != std::string::npos) nieuw += '\n';
            gedaan = true;
            begin = volgende;
            continue;
        }
        nieuw.append(oud, begin, volgende - begin);
        begin = volgende;
    }
    if (!gedaan) return false;

    struct stat info{};
    if (stat(doel.c_str(), &info) != 0) return false;
    // In the target's own folder, because rename cannot cross file systems.
    std::string tijdelijk = (doel.parent_path() / ("." + doel.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(tijdelijk.data());
    if (fd < 0) return false;
    // mkstemp creates the file with mode 0600, hence the copied mode. fsync comes before the
    // rename, so that the name does not come to lead to unwritten data after a crash.
    bool goed = schrijf_alles(fd, nieuw) && fchmod(fd, info.st_mode & 07777) == 0 && fsync(fd) == 0;
    // close stands first in the expression so that it also runs when an earlier step failed.
    goed = close(fd) == 0 && goed;
    if (goed && rename(tijdelijk.c_str(), doel.c_str()) == 0) return true;
    unlink(tijdelijk.c_str());
    return false;
}

}  // namespace platform
