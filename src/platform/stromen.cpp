#include "platform/stromen.hpp"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string_view>

namespace platform {

namespace {

constexpr std::string_view STROOM_VOORVOEGSEL = "user.";

// ntfs-3g answers for its NTFS attribute bits on every file it shows; no other file system does.
bool op_ntfs3g(const std::string& pad) { return ::lgetxattr(pad.c_str(), "system.ntfs_attrib", nullptr, 0) >= 0; }

}  // namespace

std::vector<std::string> benoemde_stromen(const std::string& pad) {
    std::vector<std::string> uit;
    if (!op_ntfs3g(pad)) return uit;
    std::string namen;
    // The list can grow between asking its size and reading it: ask again.
    for (int poging = 0; poging < 4; ++poging) {
        ssize_t lengte = ::llistxattr(pad.c_str(), nullptr, 0);
        if (lengte <= 0) return uit;
        namen.assign(static_cast<size_t>(lengte), '\0');
        lengte = ::llistxattr(pad.c_str(), namen.data(), namen.size());
        if (lengte >= 0) {
            namen.resize(static_cast<size_t>(lengte));
            break;
        }
        if (errno != ERANGE) return uit;
        namen.clear();
    }
    for (size_t begin = 0; begin < namen.size();) {
        size_t einde = namen.find('\0', begin);
        if (einde == std::string::npos) einde = namen.size();
        std::string_view naam(namen.data() + begin, einde - begin);
        if (naam.size() > STROOM_VOORVOEGSEL.size() && naam.substr(0, STROOM_VOORVOEGSEL.size()) == STROOM_VOORVOEGSEL)
            uit.emplace_back(naam.substr(STROOM_VOORVOEGSEL.size()));
        begin = einde + 1;
    }
    return uit;
}

}  // namespace platform
