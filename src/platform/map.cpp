/*
 * Wraps the system calls on folders and names and hands a failure back as an OsFout value. One
 * group works on paths; the functions ending in _in work on a name relative to a folder that the
 * caller holds open, so they keep acting in that folder even when its path is renamed or replaced.
 * The ones that open a file share open_in, which admits a single name only.
 */
#include "platform/map.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/kenmerken.hpp"

namespace platform {

namespace {

// Wrapped directly round a system call, so that nothing runs between the failure and the reading
// of its error.
tl::expected<void, OsFout> gelukt(int rc) {
    if (rc != 0) return tl::unexpected(laatste_fout());
    return {};
}

tl::expected<Bestand, OsFout> open_in(const Bestand& map, const std::string& naam, int vlaggen) {
    // O_NOFOLLOW guards only the last component, so a name with a separator could still pass
    // through a link, and ".." would leave the folder.
    if (naam.empty() || naam.find('/') != std::string::npos || naam == "." || naam == "..")
        return tl::unexpected(fout_van_code(EINVAL));
    return open_gecontroleerd(map.fd(), naam, vlaggen | O_NOFOLLOW, false, 0600);
}

}  // namespace

tl::expected<Bestand, OsFout> open_map(const std::string& pad) {
    // O_NOFOLLOW does not hold for "link/": the separator makes the kernel resolve the link first.
    int fd = ::open(zonder_scheiding_achteraan(pad).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return tl::unexpected(laatste_fout());
    return Bestand(fd);
}

tl::expected<std::vector<std::string>, OsFout> namen_in_map(const Bestand& map) {
    // closedir also closes the descriptor it reads from, so the listing gets a duplicate and the
    // caller's folder stays open. Both share one read position, hence the rewind below: without it
    // a second listing could start at the end.
    int fd = ::fcntl(map.fd(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) return tl::unexpected(laatste_fout());
    DIR* lijst = ::fdopendir(fd);
    if (lijst == nullptr) {
        // Taken before the close, which may overwrite errno. After a failed fdopendir the
        // duplicate is still this function's to close.
        OsFout fout = laatste_fout();
        ::close(fd);
        return tl::unexpected(fout);
    }
    ::rewinddir(lijst);
    std::vector<std::string> namen;
    for (;;) {
        // readdir leaves errno untouched at the end of the folder, so an older value would look
        // like a read error after the loop.
        errno = 0;
        dirent* item = ::readdir(lijst);
        if (item == nullptr) break;
        std::string naam = item->d_name;
        if (naam != "." && naam != "..") namen.push_back(std::move(naam));
    }
    // The end and a failed read both give no entry; only errno tells them apart, and a list cut
    // short must not pass for the whole folder.
    const int leesfout = errno;
    ::closedir(lijst);
    if (leesfout != 0) return tl::unexpected(fout_van_code(leesfout));
    return namen;
}

tl::expected<void, OsFout> maak_map(const std::string& pad) { return gelukt(::mkdir(pad.c_str(), 0700)); }

tl::expected<void, OsFout> maak_mappen(const std::string& pad) {
    std::error_code fout;
    std::filesystem::create_directories(pad, fout);
    if (fout) return tl::unexpected(fout_van_code(fout.value()));
    // Confirms that the path is now usable as a folder. stat follows links, so a link to a folder
    // passes, and anything else gives ENOTDIR.
    struct stat st {};
    if (::stat(pad.c_str(), &st) != 0) return tl::unexpected(laatste_fout());
    if (!S_ISDIR(st.st_mode)) return tl::unexpected(fout_van_code(ENOTDIR));
    return {};
}

// "link/" names what the link leads to; the entry itself is its name without the separator.
tl::expected<void, OsFout> verwijder_map(const std::string& pad) {
    return gelukt(::rmdir(zonder_scheiding_achteraan(pad).c_str()));
}

tl::expected<void, OsFout> verwijder_bestand(const std::string& pad) {
    return gelukt(::unlink(zonder_scheiding_achteraan(pad).c_str()));
}

tl::expected<void, OsFout> hernoem(const std::string& van, const std::string& naar) {
    // The kernel does the existence check and the rename in one step, so a name that appears at
    // the last moment is not overwritten.
    if (::renameat2(AT_FDCWD, van.c_str(), AT_FDCWD, naar.c_str(), RENAME_NOREPLACE) == 0) return {};
    // Only these two codes lead to the fallback; another one, such as EEXIST, is the final answer.
    if (errno != EINVAL && errno != ENOSYS) return tl::unexpected(laatste_fout());
    // A file system without RENAME_NOREPLACE: check, then rename (the caller checked just before, too).
    struct stat st {};
    // lstat sees the entry itself, so a dangling link also counts as a name in use.
    if (::lstat(naar.c_str(), &st) == 0) return tl::unexpected(fout_van_code(EEXIST));
    return gelukt(::rename(van.c_str(), naar.c_str()));
}

tl::expected<Bestand, OsFout> maak_nieuw_in(const Bestand& map, const std::string& naam) {
    return open_in(map, naam, O_WRONLY | O_CREAT | O_EXCL);
}

tl::expected<Bestand, OsFout> maak_of_leeg_in(const Bestand& map, const std::string& naam) {
    return open_in(map, naam, O_WRONLY | O_CREAT | O_TRUNC);
}

tl::expected<Bestand, OsFout> open_schrijven_in(const Bestand& map, const std::string& naam) {
    return open_in(map, naam, O_WRONLY);
}

bool is_enig_gewoon_in(const Bestand& map, const std::string& naam) {
    struct stat st {};
    // A failed lookup, such as a missing name, gives false as well. The link count matters because
    // writing to a file with a second name changes what that other name shows.
    return ::fstatat(map.fd(), naam.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
}

tl::expected<void, OsFout> verwijder_in(const Bestand& map, const std::string& naam) {
    // With flags 0 unlinkat removes files and links but refuses folders.
    return gelukt(::unlinkat(map.fd(), naam.c_str(), 0));
}

}  // namespace platform
