#pragma once
// The printed forms of the wipe and destroy reports: structured ("WisVerslag { gewist: 1, ... }") and
// the pretty JSON of "vernietig".
#include <string>

#include <tl/expected.hpp>

#include "kern/wis.hpp"

namespace nvcli {

std::string debug(const kern::WisVerslag& v);
std::string debug(const kern::VrijVoortgang& v);
std::string debug(const kern::VrijVerslag& v);
std::string debug(const tl::expected<kern::WisVerslag, std::string>& uitkomst);
std::string debug(const tl::expected<kern::VrijVerslag, std::string>& uitkomst);

// Members in declared order, two-space indent.
std::string mooie_json(const kern::WisVerslag& v);

// An unsigned decimal number with an optional leading "+", or nothing (empty, a sign alone, another
// character, too large for the width).
std::optional<uint64_t> lees_getal(const std::string& tekst, uint64_t grootste);

}  // namespace nvcli
