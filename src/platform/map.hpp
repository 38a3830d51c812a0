#pragma once
// Folders and the names in them: FindFirstFileW/FindNextFileW, CreateDirectoryW, RemoveDirectoryW,
// DeleteFileW, MoveFileExW, and creating files inside a folder held open, so that a folder swapped for
// a link half-way never leads a write or a delete elsewhere.
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/bestand.hpp"
#include "platform/fout.hpp"

namespace platform {

// The folder itself, opened as a folder without following a link, also when the path ends in a
// separator (a link or a file gives an error).
tl::expected<Bestand, OsFout> open_map(const std::string& pad);

// The entry names of an open folder ("." and ".." left out), in the order the system lists them; a
// failed read of the folder is an error, never a shorter list. The one folder lister of the platform.
tl::expected<std::vector<std::string>, OsFout> namen_in_map(const Bestand& map);

// CreateDirectoryW (one level, fails when it exists) and the same with every missing parent.
tl::expected<void, OsFout> maak_map(const std::string& pad);
tl::expected<void, OsFout> maak_mappen(const std::string& pad);

// RemoveDirectoryW and DeleteFileW on a path (a link is removed itself, never its target, also when
// the path ends in a separator).
tl::expected<void, OsFout> verwijder_map(const std::string& pad);
tl::expected<void, OsFout> verwijder_bestand(const std::string& pad);

// MoveFileExW without MOVEFILE_REPLACE_EXISTING: never replaces what already has the new name.
tl::expected<void, OsFout> hernoem(const std::string& van, const std::string& naar);

// Inside an open folder, never following a link of the last component:
// a new file for writing (fails when the name exists),
tl::expected<Bestand, OsFout> maak_nieuw_in(const Bestand& map, const std::string& naam);
// a file created or emptied for writing,
tl::expected<Bestand, OsFout> maak_of_leeg_in(const Bestand& map, const std::string& naam);
// an existing regular file for writing, not truncated,
tl::expected<Bestand, OsFout> open_schrijven_in(const Bestand& map, const std::string& naam);
// whether the name is a regular file (not a link) that has no other name (no hard link),
bool is_enig_gewoon_in(const Bestand& map, const std::string& naam);
// and deleting a file by name.
tl::expected<void, OsFout> verwijder_in(const Bestand& map, const std::string& naam);

}  // namespace platform
