#pragma once
// The picture module, opened on the first preview: the engine's only road to libvips and LibRaw.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "kern/beeldmodule/koppeling.hpp"
#include "kern/bytes.hpp"

namespace kern {

// The module's table, opened once per process from beside the program (or from ../lib/norvisalv/
// of an installed program); the Dutch message that names what is missing when it cannot be opened.
tl::expected<const NorviBeeldModule*, std::string> beeldmodule();

// The module's two operations; nothing when it is missing or the libraries cannot make a picture.
std::optional<std::vector<uint8_t>> module_data_naar_png(Bytes data);
std::optional<std::vector<uint8_t>> module_rgb_naar_png(Bytes pixels, uint32_t breedte, uint32_t hoogte,
                                                        uint32_t doel_breedte, uint32_t doel_hoogte);

}  // namespace kern
