#pragma once
// The preview of one result for the details pane: a picture, a PDF, a playable clip, a piece of text
// or a hexadecimal dump, and whether the start of the data fits the file type.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include "toestand.hpp"

namespace norvi {

inline constexpr uint64_t OMGEZET_BEELD_MAX = 314572800;  // pictures to convert: 300 MiB
inline constexpr uint64_t PDF_MAX = 62914560;             // 60 MiB
inline constexpr uint64_t GETOOND_BEELD_MAX = 41943040;   // pictures shown as they are: 40 MiB
inline constexpr uint64_t MEDIA_MAX = 62914560;           // video and audio: 60 MiB
inline constexpr uint64_t TEKST_MAX = 65536;
inline constexpr uint64_t KOP_MAX = 4096;

// The answer of a preview that newer requests overtook; the page no longer waits for it.
inline constexpr const char* VERVANGEN = "Vervangen door een nieuwer voorbeeld";

// Standard base64 with "=" padding.
std::string base64(std::span<const uint8_t> data);

// At most 24 lines of 16 bytes: the offset in 6 hex digits, two blanks, each byte in 2 hex digits and
// a blank (three blanks for a missing byte), one blank, the printable characters, a line feed.
std::string hex_dump(std::span<const uint8_t> data);

// The MIME type the page plays or shows a file of this extension with.
std::string_view mime_van(std::string_view ext);

// The answer for the result with this id: "Niet gevonden", the read's own message, or the JSON
// object of the chosen kind. stop ends a long read early (its answer then no longer matters).
tl::expected<nlohmann::json, std::string> voorbeeld_soort(Toestand& toestand, uint32_t id,
                                                          const std::atomic<bool>* stop = nullptr);

}  // namespace norvi
