#include "kern/carve/herkenners.hpp"

#include <vector>

namespace kern {

std::span<const Herkenner* const> herkenners() {
    static const std::vector<const Herkenner*> tabel = {
        // Pictures.
        &jpeg_herkenner, &png_herkenner, &gif_herkenner, &bmp_herkenner, &psd_herkenner, &eps_herkenner,
        &tiff_herkenner,
        // Documents, archives, audio and video.
    };
    return tabel;
}

}  // namespace kern
