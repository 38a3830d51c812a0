#pragma once
// The preview of one result for the details pane as the page takes it: the engine's choice of kind
// and bytes (kern/voorbeeld.hpp), in base64, as text or as a hexadecimal dump.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

#include "kern/voorbeeld.hpp"
#include "toestand.hpp"

namespace norvi {

// The answer of a preview that newer requests overtook; the page no longer waits for it.
inline constexpr const char* VERVANGEN = "Vervangen door een nieuwer voorbeeld";

// Standard base64 with "=" padding.
std::string base64(std::span<const uint8_t> data);

// At most 24 lines of 16 bytes: the offset in 6 hex digits, two blanks, each byte in 2 hex digits and
// a blank (three blanks for a missing byte), one blank, the printable characters, a line feed.
std::string hex_dump(std::span<const uint8_t> data);

using kern::mime_van;

// The answer for the result with this id: "Niet gevonden", the read's own message, or the JSON
// object of the chosen kind. stop ends a long read early (its answer then no longer matters).
tl::expected<nlohmann::json, std::string> voorbeeld_soort(Toestand& toestand, uint32_t id,
                                                          const std::atomic<bool>* stop = nullptr);

}  // namespace norvi
