#pragma once
// Folder listings as FindFirstFileW / FindNextFileW give them: each entry's own metadata, links not
// followed, names in byte order (as NTFS keeps them in name order).
#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/fout.hpp"

namespace platform {

struct MapItem {
    std::string naam;           // the name's bytes as the file system holds them
    bool is_map = false;        // a folder (a link to a folder is not)
    bool is_koppeling = false;  // a symbolic link: Windows' name-surrogate reparse point
    uint64_t grootte = 0;       // bytes of a file; 0 for folders and links
    int64_t gewijzigd = 0;      // last write, seconds since 1970
};

tl::expected<std::vector<MapItem>, OsFout> lijst_items(const std::string& map);

// The path's own metadata can be read (a dangling link exists).
bool bestaat(const std::string& pad);
// The path itself (not followed) is a folder.
bool is_echte_map(const std::string& pad);

}  // namespace platform
