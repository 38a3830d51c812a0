#include "kern/carve/herkenners.hpp"

#include <vector>

namespace kern {

std::span<const Herkenner* const> herkenners() {
    static const std::vector<const Herkenner*> tabel = {
        // Pictures.
        // Documents, archives, audio and video.
    };
    return tabel;
}

}  // namespace kern
