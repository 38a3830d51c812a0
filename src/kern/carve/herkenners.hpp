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
extern const Herkenner pdf_herkenner;
extern const Herkenner postscript_herkenner;
extern const Herkenner zip_herkenner;
extern const Herkenner ole_herkenner;
extern const Herkenner zevenzip_herkenner;
extern const Herkenner iso_herkenner;
extern const Herkenner matroska_herkenner;
extern const Herkenner riff_herkenner;
extern const Herkenner mp3_herkenner;

// Every recogniser; no two accept the same probe window.
std::span<const Herkenner* const> herkenners();

}  // namespace kern
