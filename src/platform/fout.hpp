#pragma once
// Errors of the operating system, carried as values. A system error keeps its code (errno here, the
// Windows error code where the engine was born) so that callers can tell access-denied, in-use and
// disk-full apart; an error without a code carries only a short description.
#include <string>

namespace platform {

enum class FoutSoort { Geweigerd, InGebruik, Vol, NietGevonden, Onderbroken, Anders };

struct OsFout {
    int code = 0;              // errno; 0 when the error did not come from the system
    std::string beschrijving;  // used when code is 0
};

// From the current errno.
OsFout laatste_fout();
OsFout fout_van_code(int code);
OsFout fout_zonder_code(std::string beschrijving);

// Which of the kinds the engine distinguishes: Windows' 5 (access), 32/33 (sharing, lock),
// 39/112 (disk full) map onto EACCES/EPERM/EROFS, EBUSY/ETXTBSY/EWOULDBLOCK, ENOSPC/EDQUOT.
FoutSoort soort_van_fout(const OsFout& fout);

// The system's message, " (os error N)"; or the description of an error without a code.
std::string fout_tekst(const OsFout& fout);

}  // namespace platform
