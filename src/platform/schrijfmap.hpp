#pragma once
// Writing restored files. Stands in for CreateFileW with CREATE_NEW, CreateDirectoryW, WriteFile,
// SetFileTime and CopyFileExW. Every entry below a target folder is made relative to an opened folder
// and never through a symbolic link: a crafted name or a link planted in the target cannot send a
// write elsewhere.
#include <cstdint>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/bestand.hpp"
#include "platform/fout.hpp"

namespace platform {

// Creates the folder with all missing parents (following links: this is the user's own target) and
// opens it for creating entries in it.
tl::expected<Bestand, OsFout> maak_en_open_map(const std::string& pad);

// CreateDirectoryW of one entry of an opened folder (an existing folder is fine), then opened without
// following a link: a link in its place gives ELOOP or ENOTDIR.
tl::expected<Bestand, OsFout> maak_submap(const Bestand& map, const std::string& naam);

// Whether anything (file, folder, link, even a dangling one) has this name in the folder.
bool bestaat_in(const Bestand& map, const std::string& naam);

// CREATE_NEW: a new file for writing; EEXIST when the name is taken, never through a link.
tl::expected<Bestand, OsFout> maak_nieuw_bestand(const Bestand& map, const std::string& naam);

// WriteFile of the whole span (short writes and interruptions continue).
tl::expected<void, OsFout> schrijf_alles(const Bestand& bestand, const uint8_t* data, size_t lengte);

// Moves the file's position n bytes on without writing them: what is written next lands after a hole
// (the file reads zeros there). EFBIG when the position would leave the range of a file offset.
tl::expected<void, OsFout> sla_over(const Bestand& bestand, uint64_t n);

// SetFileTime of the last-write time only (seconds since 1970); the access time is left alone.
tl::expected<void, OsFout> zet_wijzigtijd(const Bestand& bestand, int64_t seconden);

// What kind of thing a path is, without following a final link.
enum class PadSoort { Bestand, Map, Link, Anders, Ontbreekt };
PadSoort soort_van_pad(const std::string& pad);

// The entries of a folder (no "." and ".."), in the order the system lists them.
tl::expected<std::vector<std::string>, OsFout> lijst_map(const std::string& pad);

// CopyFileExW of one entry of a folder: a regular file is copied with its mode and times into a new
// file of the target folder; a link is copied as a link (its text, never its target).
tl::expected<void, OsFout> kopieer_bestand(const std::string& van, const Bestand& naar_map, const std::string& naam);

}  // namespace platform
