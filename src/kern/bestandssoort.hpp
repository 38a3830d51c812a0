#pragma once
// Everything the system knows about a type of file, by its extension, in one table: its category,
// the test of its first bytes, the road its preview takes, the MIME type it is shown with and whether
// the page draws it as a thumbnail. The categories (soort_van), the head test (begin_past_bij_soort),
// the preview (voorbeeld_van, voorbeeld_beeld, mime_van) and the page's thumbnail lists (generated
// into ui/app/soorten.js by soortenlijst) all read it, so a new type is one row in bestandssoort.cpp.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kern/mod.hpp"

namespace kern {

// The road of a preview: converted to a PNG (Omgezet; Raw through the camera-file reader), a PDF,
// shown as it is (picture, clip, sound, text), or none (a dump of the first bytes).
enum class VoorbeeldRoute : uint8_t { Geen, Omgezet, Raw, Pdf, Beeld, Video, Audio, Tekst };

// A test of a file's first bytes: at least nodig bytes, then past on them.
struct Kopregel {
    size_t nodig;
    bool (*past)(std::span<const uint8_t> kop);
};

struct Bestandssoort {
    std::string_view ext;
    Soort soort;
    VoorbeeldRoute route = VoorbeeldRoute::Geen;
    std::string_view mime = {};          // empty: shown as application/octet-stream
    const Kopregel* kop = nullptr;       // null: the start is not tested
    bool duim = true;                    // a picture or clip the page's grid asks a thumbnail for
};

// The row of an extension (exact, case-sensitive), or null when the system knows nothing of it.
const Bestandssoort* bestandssoort(std::string_view ext);

// Every row, sorted by extension.
std::span<const Bestandssoort> bestandssoorten();

}  // namespace kern
