// The shadow-copy lister's lines and the SMB snapshot answer: parsers of text and bytes from outside.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kern/versies.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kern::Bytes bytes(data, size);
    std::string_view tekst(reinterpret_cast<const char*>(data), size);
    (void)kern::lees_schaduwkopie_regels(tekst, "\\\\?\\volume{1234}\\");
    for (const auto& token : kern::smb_tokens(bytes)) (void)kern::gmt_tijd(token);
    (void)kern::gmt_tijd(tekst);
    return 0;
}
