#pragma once
// The environment as the engine sees it: the Windows variables that name the protected folders (with
// the defaults a Windows system would give), the local application-data folder, the user's home folder
// and the mount points that make up the drives.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// GetEnvironmentVariableW: the value when the variable is set and valid UTF-8, else nothing. Read anew
// on every call.
std::optional<std::string> omgeving(const std::string& naam);

// The five variables of the protected-path rules and "SystemDrive", with Windows' defaults for a missing
// or invalid one: "SystemRoot" C:\Windows, "ProgramFiles" C:\Program Files, "ProgramFiles(x86)"
// C:\Program Files (x86), "ProgramData" C:\ProgramData, "USERPROFILE" empty, "SystemDrive" C:.
std::string windows_variabele(const std::string& naam);

// The system drive's letter: the first character of "SystemDrive", 'C' when it is missing, empty or
// not valid text.
char systeem_letter();

// LOCALAPPDATA: $XDG_DATA_HOME, or ~/.local/share.
std::optional<std::string> lokale_appdata();

// The home folder of the user on whose behalf the program runs: for a program run elevated through
// pkexec or sudo the invoking user's (PKEXEC_UID, SUDO_UID), otherwise $HOME.
std::optional<std::string> thuismap();

// Every mount point of the running system, from the mount table.
std::vector<std::string> koppelpunten();

// The current working folder, or nothing.
std::optional<std::string> werkmap();

// realpath: nothing when the path cannot be resolved.
std::optional<std::string> echt_pad(const std::string& pad);

}  // namespace platform
