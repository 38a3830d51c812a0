#pragma once
// The seam between the engine and its picture module: the decoders (libvips and all it loads, LibRaw)
// live in a shared module of their own, opened on the first preview, so that a scan, a restore, a
// wipe or a destroy never loads them. Plain C types only, so that module and programs need agree on
// nothing but this table.
#include <cstddef>
#include <cstdint>

extern "C" {

// A PNG the module made; given back to the module's vrij.
struct NorviPng {
    uint8_t* bytes;
    size_t lengte;
};

struct NorviBeeldModule {
    uint32_t versie;
    // Any picture the libraries decode (frame 0), reduced to at most 1600 pixels on the longer side:
    // 1 with the PNG in *uit, 0 when they cannot.
    int (*data_naar_png)(const uint8_t* data, size_t lengte, NorviPng* uit);
    // Rows of 3 bytes per pixel (red, green, blue) of breedte x hoogte, scaled to exactly
    // doel_breedte x doel_hoogte when that differs: 1 with the PNG in *uit, 0 when it fails.
    int (*rgb_naar_png)(const uint8_t* pixels, size_t lengte, uint32_t breedte, uint32_t hoogte,
                        uint32_t doel_breedte, uint32_t doel_hoogte, NorviPng* uit);
    void (*vrij)(NorviPng* png);
};

// The one symbol the module exports.
const NorviBeeldModule* norvi_beeldmodule(void);
}

namespace kern {

inline constexpr uint32_t BEELDMODULE_VERSIE = 1;
inline constexpr const char* BEELDMODULE_BESTAND = "libnorvi_beeld.so";
inline constexpr const char* BEELDMODULE_SYMBOOL = "norvi_beeldmodule";

}  // namespace kern
