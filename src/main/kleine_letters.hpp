#pragma once
// Unicode lower-casing (ICU, root locale) for the result search and the name order.
#include <string>
#include <string_view>

namespace norvi {

// Writes the lower-case form of tekst into uit (replacing what it held). ASCII text takes a byte
// path with the same result as ICU's; anything else goes through ICU's UTF-8 case mapping, which
// passes ill-formed bytes through unchanged.
void naar_kleine_letters(std::string_view tekst, std::string& uit);
std::string kleine_letters(std::string_view tekst);

}  // namespace norvi
