#pragma once
// Whether a run of bytes holds a word: the sub-type tests of the container rules (a PDF made by
// Illustrator, an EPS first line, the members of a ZIP package, the stream names of an OLE file).
#include <algorithm>
#include <string_view>

#include "kern/bytes.hpp"

namespace kern {

inline bool bevat(Bytes hooiberg, std::string_view woord) {
    if (woord.empty()) return true;
    auto eerste = [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); };
    return std::search(hooiberg.begin(), hooiberg.end(), woord.begin(), woord.end(), eerste) != hooiberg.end();
}

// The same for a name stored as UTF-16LE (each ASCII character followed by a zero byte), as OLE
// directory entries keep their names.
inline bool bevat_utf16(Bytes hooiberg, std::string_view woord) {
    if (woord.empty()) return true;
    const size_t n = woord.size() * 2;
    if (hooiberg.size() < n) return false;
    for (size_t i = 0; i + n <= hooiberg.size(); ++i) {
        size_t k = 0;
        while (k < woord.size() && hooiberg[i + 2 * k] == static_cast<uint8_t>(woord[k]) && hooiberg[i + 2 * k + 1] == 0) ++k;
        if (k == woord.size()) return true;
    }
    return false;
}

}  // namespace kern
