/*
 * Gathers the recognisers defined in separate sources into one table, handed out as a read-only
 * view.
 */
#include "kern/carve/herkenners.hpp"

#include <vector>

namespace kern {

std::span<const Herkenner* const> herkenners() {
    // Only addresses are stored, so the order in which those globals are initialised does not
    // matter; static keeps the returned span valid after the call.
    static const std::vector<const Herkenner*> tabel = {
        // Pictures.
        &jpeg_herkenner, &png_herkenner, &gif_herkenner, &bmp_herkenner, &psd_herkenner, &eps_herkenner,
        &tiff_herkenner,
        // Documents, archives, audio and video.
        &pdf_herkenner, &postscript_herkenner, &zip_herkenner, &ole_herkenner, &zevenzip_herkenner,
        &iso_herkenner, &matroska_herkenner, &riff_herkenner, &mp3_herkenner,
    };
    return tabel;
}

}  // namespace kern
