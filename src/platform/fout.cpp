/*
 * Builds OsFout values and turns them into a kind to act on or a text to show; code 0 marks an
 * error that has only its description.
 */
#include "platform/fout.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace platform {

// Call this directly after the failing call, since a later library call may change errno.
OsFout laatste_fout() { return fout_van_code(errno); }

OsFout fout_van_code(int code) { return OsFout{code, {}}; }

OsFout fout_zonder_code(std::string beschrijving) { return OsFout{0, std::move(beschrijving)}; }

FoutSoort soort_van_fout(const OsFout& fout) {
    switch (fout.code) {
        case EACCES:
        case EPERM:
        case EROFS:
            return FoutSoort::Geweigerd;
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK:
            return FoutSoort::InGebruik;
        case ENOSPC:
        case EDQUOT:
            return FoutSoort::Vol;
        case ENOENT:
            return FoutSoort::NietGevonden;
        case EINTR:
            return FoutSoort::Onderbroken;
        // Errors without a code land here too.
        default:
            return FoutSoort::Anders;
    }
}

std::string fout_tekst(const OsFout& fout) {
    if (fout.code == 0) return fout.beschrijving;
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not live in the buffer.
    const char* tekst = strerror_r(fout.code, buffer, sizeof buffer);
    // For ENOENT in English: "No such file or directory (os error 2)".
    return fmt::format("{} (os error {})", tekst, fout.code);
}

}  // namespace platform
