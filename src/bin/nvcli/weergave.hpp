#pragma once
// The printed forms of nvcli: the structured form of records ("Partitie { nr: 1, ... }"), quoted
// texts with their escapes, and the Duration form of a time span.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kern/partities.hpp"

namespace nvcli {

// A text in double quotes: \" \\ \n \r \t, other control characters and the bidirectional
// controls (U+202A..U+202E, U+2066..U+2069) as \u{..}.
std::string debug_tekst(std::string_view tekst);

// A listing field from a scanned disk: control characters (C0, DEL, C1) and the bidirectional controls
// become \u{..} so that a crafted name cannot drive the terminal or turn a line around; everything
// else stays as it is.
std::string veilig_veld(std::string_view tekst);
// The same, appended to uit.
void voeg_veilig_veld_toe(std::string& uit, std::string_view tekst);

std::string debug(const kern::Partitie& p);
std::string debug(uint64_t getal);
std::string debug(const std::string& tekst);
std::string debug(bool waarde);

template <typename A, typename B>
std::string debug(const std::pair<A, B>& paar) {
    return "(" + debug(paar.first) + ", " + debug(paar.second) + ")";
}

template <typename T>
std::string debug(const std::vector<T>& lijst) {
    std::string uit = "[";
    for (size_t i = 0; i < lijst.size(); ++i) {
        if (i > 0) uit += ", ";
        uit += debug(lijst[i]);
    }
    return uit + "]";
}

template <typename T>
std::string debug(const std::optional<T>& waarde) {
    return waarde ? "Some(" + debug(*waarde) + ")" : "None";
}

// 12.5s, 3s, 850.25ms, 12µs, 0ns
std::string duur_tekst(std::chrono::nanoseconds duur);

}  // namespace nvcli
