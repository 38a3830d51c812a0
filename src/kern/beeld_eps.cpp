// The TIFF preview that a binary EPS file carries beside its PostScript.
#include "kern/beeld.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kern {

std::optional<Bytes> eps_voorbeeld(Bytes data) {
    static constexpr uint8_t KOP[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    if (data.size() < 31 || std::memcmp(data.data(), KOP, 4) != 0) return std::nullopt;
    uint32_t offset = lees_u32_le(data, 20);
    uint32_t lengte = lees_u32_le(data, 24);
    if (lengte == 0) return std::nullopt;
    return plak(data, offset, lengte);
}

}  // namespace kern
