#include "kern/tekst.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>

namespace kern {

std::string utf16_naar_utf8(std::u16string_view tekst) {
    if (tekst.empty()) return {};
    std::string uit(tekst.size() * 3, '\0');
    int32_t lengte = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(uit.data(), static_cast<int32_t>(uit.size()), &lengte, tekst.data(),
                       static_cast<int32_t>(tekst.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    uit.resize(static_cast<size_t>(lengte));
    return uit;
}

std::string utf16le_naar_utf8(std::span<const uint8_t> bytes) {
    std::u16string eenheden(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < eenheden.size(); ++i)
        eenheden[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    return utf16_naar_utf8(eenheden);
}

std::u16string utf8_naar_utf16(std::string_view tekst) {
    if (tekst.empty()) return {};
    std::u16string uit(tekst.size(), u'\0');
    int32_t lengte = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(uit.data(), static_cast<int32_t>(uit.size()), &lengte, tekst.data(),
                         static_cast<int32_t>(tekst.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    uit.resize(static_cast<size_t>(lengte));
    return uit;
}

std::string geldige_utf8(std::string_view tekst) { return utf16_naar_utf8(utf8_naar_utf16(tekst)); }

std::string kleine_letters(std::string_view tekst) {
    std::u16string bron = utf8_naar_utf16(tekst);
    if (bron.empty()) return {};
    std::u16string uit(bron.size() * 2 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t lengte = u_strToLower(uit.data(), static_cast<int32_t>(uit.size()), bron.data(),
                                  static_cast<int32_t>(bron.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        uit.assign(static_cast<size_t>(lengte), u'\0');
        status = U_ZERO_ERROR;
        lengte = u_strToLower(uit.data(), lengte, bron.data(), static_cast<int32_t>(bron.size()), "", &status);
    }
    if (U_FAILURE(status)) return {};
    uit.resize(static_cast<size_t>(lengte));
    return utf16_naar_utf8(uit);
}

}  // namespace kern
