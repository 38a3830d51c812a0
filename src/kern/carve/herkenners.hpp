#pragma once
// The signature table of the deep scan: every recogniser, each defined in its family's file.
#include <optional>
#include <span>
#include <vector>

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

// Their length rules, each on a fresh window reader on the hit.
std::optional<Treffer> jpg_lengte(Leesvenster& venster);
std::optional<Treffer> png_lengte(Leesvenster& venster);
std::optional<Treffer> gif_lengte(Leesvenster& venster);
std::optional<Treffer> bmp_lengte(Leesvenster& venster);
std::optional<Treffer> psd_lengte(Leesvenster& venster);
std::optional<Treffer> eps_lengte(Leesvenster& venster);
std::optional<Treffer> tiff_lengte(Leesvenster& venster);
// The values of one 12-byte TIFF directory entry (16-bit for SHORT, else 32-bit); empty when the
// count is 0 or above 100,000 or the values cannot be read.
std::vector<uint64_t> tiff_waarden(Bytes ingang, bool klein_eind, Leesvenster& venster);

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
