/*
 * Pushes a byte span into a file with plain POSIX calls and returns failures as OsFout values.
 */
#include "platform/uitvoer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

tl::expected<void, OsFout> schrijf_geheel(const std::string& pad, std::span<const uint8_t> bytes) {
    int fd = ::open(pad.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd < 0) return tl::unexpected(laatste_fout());
    size_t geschreven = 0;
    while (geschreven < bytes.size()) {
        // May accept fewer bytes than asked: if 4 of 10 are taken, the next round sends 6 from
        // offset 4.
        ssize_t n = ::write(fd, bytes.data() + geschreven, bytes.size() - geschreven);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Captured before close, which can overwrite errno.
            OsFout fout = laatste_fout();
            ::close(fd);
            return tl::unexpected(fout);
        }
        geschreven += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) return tl::unexpected(laatste_fout());
    return {};
}

}  // namespace platform
