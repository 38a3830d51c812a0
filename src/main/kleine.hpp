#pragma once
// Helpers of the small commands that tests reach directly.
#include <string>
#include <string_view>

namespace norvi {

inline constexpr std::string_view GEWEIGERD = "Je hebt de vraag om beheerdersrechten geweigerd.";
// No question could be asked at all: the page must not say that the user refused one.
inline constexpr std::string_view NIET_HIER = "Op dit systeem kan NorviSalv geen beheerdersrechten vragen.";

// The menu text as it goes into a desktop entry: the first 80 characters (code points), with
// newline, tab, carriage return and backslash escaped, a leading space kept as "\s", and other
// control characters dropped.
std::string menu_waarde(std::string_view tekst);

}  // namespace norvi
