#pragma once
// Writing one whole file. Stands in for CreateFileW with CREATE_ALWAYS followed by WriteFile.
#include <cstdint>
#include <span>
#include <string>

#include <tl/expected.hpp>

#include "platform/fout.hpp"

namespace platform {

// Creates the file or empties the one that is there, writes all bytes and closes it; a short write or
// a failing close (a full disk shows there) is an error.
tl::expected<void, OsFout> schrijf_geheel(const std::string& pad, std::span<const uint8_t> bytes);

}  // namespace platform
