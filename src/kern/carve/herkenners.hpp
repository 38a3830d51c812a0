#pragma once
// The signature table of the deep scan: every recogniser, each defined in its family's file.
#include <span>

#include "kern/carve/venster.hpp"

namespace kern {

// Pictures.
extern const Herkenner jpeg_herkenner;
extern const Herkenner png_herkenner;
extern const Herkenner gif_herkenner;
extern const Herkenner bmp_herkenner;
extern const Herkenner psd_herkenner;
extern const Herkenner eps_herkenner;
extern const Herkenner tiff_herkenner;

// Documents, archives, audio and video.
// (add the declarations of further families here)

// Every recogniser; no two accept the same probe window.
std::span<const Herkenner* const> herkenners();

}  // namespace kern
