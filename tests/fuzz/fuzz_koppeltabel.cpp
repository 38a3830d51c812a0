// The mount table's two forms read from their text: blanks, escapes and the dash of mountinfo in any
// order and number.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/koppelpunt.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view tekst(reinterpret_cast<const char*>(data), size);
    (void)platform::lees_koppeltabel(tekst);
    (void)platform::lees_koppelinfo(tekst);
    return 0;
}
