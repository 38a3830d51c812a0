#pragma once
// Text conversions with replacement, through ICU (opened on first need): names on disk are UTF-16LE and may hold unpaired
// surrogates; they become UTF-8 with U+FFFD in place of what cannot be converted.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kern {

// code units stored little-endian, 2 bytes each (an odd last byte is ignored)
std::string utf16le_naar_utf8(std::span<const uint8_t> bytes);
std::string utf16_naar_utf8(std::u16string_view tekst);
// invalid UTF-8 sequences become U+FFFD
std::u16string utf8_naar_utf16(std::string_view tekst);
// invalid sequences replaced
std::string geldige_utf8(std::string_view tekst);
// full Unicode lower-casing (root locale); invalid sequences replaced first
std::string kleine_letters(std::string_view tekst);

}  // namespace kern
