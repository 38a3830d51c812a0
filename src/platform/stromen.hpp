#pragma once
// FindFirstStreamW / FindNextStreamW: the named data streams beside a file's main stream. Linux file
// systems keep none. An ntfs-3g mount shows an NTFS file's named streams as its "user." extended
// attributes (its default streams_interface=xattr); with streams_interface=windows it lists none, so
// they cannot be found through such a mount.
#include <string>
#include <vector>

namespace platform {

// The names of the file's named streams, as the system lists them (a link is not followed); empty on
// every file system but an ntfs-3g mount, and when the names cannot be listed.
std::vector<std::string> benoemde_stromen(const std::string& pad);

}  // namespace platform
