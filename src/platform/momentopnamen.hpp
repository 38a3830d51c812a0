#pragma once
// Earlier states of volumes and shares.
//
// schaduwkopie_regels stands in for "Get-CimInstance Win32_ShadowCopy" through PowerShell: it writes
// one line "volume|device|time" per snapshot of every drive of the map, where a drive's snapshots are
// kept in the snapper layout (<root>/.snapshots/<n>/snapshot with <n>/info.xml), the volume is the
// drive's volume name and the time is the snapshot's date in seconds since 1970 (empty when
// info.xml holds none).
//
// smb_momentopnamen_vraag stands in for FSCTL_SRV_ENUMERATE_SNAPSHOTS: the cifs client's snapshot
// enumeration ioctl, which answers with the same array, for a folder on a cifs mount.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::string schaduwkopie_regels();

// The answer's bytes (the 12-byte header and the UTF-16 token list), or nothing when the folder is
// not on an SMB mount or the call fails.
std::optional<std::vector<uint8_t>> smb_momentopnamen_vraag(const std::string& map);

// A snapper date "YYYY-MM-DD HH:MM:SS" (UTC) in seconds since 1970.
std::optional<int64_t> snapper_tijd(const std::string& info_xml);

}  // namespace platform
