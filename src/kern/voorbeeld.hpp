#pragma once
// The preview of one found file: which kind the extension asks for (a converted picture, a PDF, a
// picture, clip or text shown as it is, or a dump of the first bytes), only as many bytes read as
// that kind needs, and whether the start of the data fits the type. Both programs preview through
// here (the console's picture mode through voorbeeld_beeld, the road's last step).
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "kern/bron.hpp"
#include "kern/mod.hpp"

namespace kern {

inline constexpr uint64_t OMGEZET_BEELD_MAX = 314572800;  // pictures to convert: 300 MiB
inline constexpr uint64_t PDF_MAX = 62914560;             // 60 MiB
inline constexpr uint64_t GETOOND_BEELD_MAX = 41943040;   // pictures shown as they are: 40 MiB
inline constexpr uint64_t MEDIA_MAX = 62914560;           // video and audio: 60 MiB
inline constexpr uint64_t TEKST_MAX = 65536;
inline constexpr uint64_t KOP_MAX = 4096;

enum class VoorbeeldSoort { Geen, Nul, Beeld, Pdf, Video, Audio, Tekst, Hex };

// What the bytes of a preview are carried as: not at all, whole (picture, PDF, clip), as text, or as
// a dump of their start.
enum class Lading { Geen, Data, Tekst, Hex };

struct VoorbeeldInhoud {
    VoorbeeldSoort soort = VoorbeeldSoort::Geen;
    std::string fout;                // Geen: "map", "te_groot" or the picture's message
    std::optional<std::string> mime;
    std::optional<uint8_t> kop_klopt;  // begin_past_bij_soort of the bytes read: 1, 0 or 2 (not checked)
    std::optional<uint32_t> slecht;    // unreadable pieces of the read, for the kinds shown as they are
    bool omgezet = false;              // a picture made by voorbeeld_beeld
    Lading lading = Lading::Geen;
    std::vector<uint8_t> bytes;
};

// The preview of the result v found on bron, or the read's own message. stop ends a long read early
// (its answer then no longer matters).
tl::expected<VoorbeeldInhoud, std::string> voorbeeld_van(const std::optional<Bron>& bron, const Vondst& v,
                                                         const std::atomic<bool>* stop = nullptr);

// The MIME type a file of this extension is shown or played with.
std::string_view mime_van(std::string_view ext);

}  // namespace kern
