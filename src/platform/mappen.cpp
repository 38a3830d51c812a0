/*
 * Lists a folder with the metadata of its entries and answers two questions about a single path.
 * lijst_items takes the names from namen_in_map and looks each one up through the same open
 * descriptor, so names and metadata come from one folder even if its path changes meanwhile.
 */
#include "platform/mappen.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/map.hpp"

namespace platform {

tl::expected<std::vector<MapItem>, OsFout> lijst_items(const std::string& map) {
    // Without O_NOFOLLOW, unlike open_map: a link to a folder lists the folder it leads to.
    int fd = ::open(map.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return tl::unexpected(laatste_fout());
    Bestand open(fd);
    auto namen = namen_in_map(open);
    if (!namen) return tl::unexpected(namen.error());
    std::vector<MapItem> uit;
    for (auto& naam : *namen) {
        struct stat st {};
        // An entry that disappeared after the names were read is left out and does not fail the
        // whole list.
        if (::fstatat(fd, naam.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        MapItem m;
        m.naam = std::move(naam);
        m.is_koppeling = S_ISLNK(st.st_mode);
        m.is_map = S_ISDIR(st.st_mode);
        m.grootte = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
        m.gewijzigd = st.st_mtim.tv_sec;
        uit.push_back(std::move(m));
    }
    // Byte order puts capitals first: "B" (66) comes before "a" (97).
    std::sort(uit.begin(), uit.end(), [](const MapItem& a, const MapItem& b) { return a.naam < b.naam; });
    return uit;
}

bool bestaat(const std::string& pad) {
    struct stat st {};
    return ::lstat(pad.c_str(), &st) == 0;
}

bool is_echte_map(const std::string& pad) {
    struct stat st {};
    return ::lstat(pad.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
