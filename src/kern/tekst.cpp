#include "kern/tekst.hpp"

#include <algorithm>
#include <stdexcept>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utypes.h>
#include <unicode/uvernum.h>

#include "platform/module.hpp"

namespace kern {

namespace {

// ICU is opened on the first text that needs it, not linked: loading it costs a program started from
// a cold disk more than the rest of its libraries together (its 30 MB data file is touched at once),
// and a scan of plain ASCII names never needs it. The names looked up are ICU's versioned ones, which
// its headers rename the calls to.
#define NORVI_ALS_TEKST(naam) NORVI_ALS_TEKST_(naam)
#define NORVI_ALS_TEKST_(naam) #naam

struct Icu {
    decltype(&u_strToUTF8WithSub) naar_utf8;
    decltype(&u_strFromUTF8WithSub) van_utf8;
    decltype(&u_strToLower) naar_kleine_letters;
};

const Icu& icu() {
    static const Icu functies = [] {
        const std::string module = "libicuuc.so." + std::to_string(U_ICU_VERSION_MAJOR_NUM);
        auto zoek = [&](const char* naam) {
            auto adres = platform::module_symbool(module, naam);
            // Part of the installation, as the C library is: without it no text can be converted.
            if (!adres) throw std::runtime_error("ICU kan niet worden geladen: " + adres.error());
            return *adres;
        };
        return Icu{reinterpret_cast<decltype(&u_strToUTF8WithSub)>(zoek(NORVI_ALS_TEKST(u_strToUTF8WithSub))),
                   reinterpret_cast<decltype(&u_strFromUTF8WithSub)>(zoek(NORVI_ALS_TEKST(u_strFromUTF8WithSub))),
                   reinterpret_cast<decltype(&u_strToLower)>(zoek(NORVI_ALS_TEKST(u_strToLower)))};
    }();
    return functies;
}

// ASCII converts and lower-cases as itself in every form: the common case takes no conversion.
template <class Teken>
bool is_ascii(std::basic_string_view<Teken> tekst) {
    return std::all_of(tekst.begin(), tekst.end(), [](Teken c) { return static_cast<uint32_t>(c) < 0x80; });
}

}  // namespace

std::string utf16_naar_utf8(std::u16string_view tekst) {
    if (tekst.empty()) return {};
    if (is_ascii(tekst)) return std::string(tekst.begin(), tekst.end());
    std::string uit(tekst.size() * 3, '\0');
    int32_t lengte = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu().naar_utf8(uit.data(), static_cast<int32_t>(uit.size()), &lengte, tekst.data(),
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
    if (is_ascii(tekst)) return std::u16string(tekst.begin(), tekst.end());
    std::u16string uit(tekst.size(), u'\0');
    int32_t lengte = 0;
    UErrorCode status = U_ZERO_ERROR;
    icu().van_utf8(uit.data(), static_cast<int32_t>(uit.size()), &lengte, tekst.data(),
                   static_cast<int32_t>(tekst.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) return {};
    uit.resize(static_cast<size_t>(lengte));
    return uit;
}

std::string geldige_utf8(std::string_view tekst) { return utf16_naar_utf8(utf8_naar_utf16(tekst)); }

std::string kleine_letters(std::string_view tekst) {
    if (is_ascii(tekst)) {
        std::string uit(tekst);
        for (char& c : uit)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return uit;
    }
    std::u16string bron = utf8_naar_utf16(tekst);
    if (bron.empty()) return {};
    std::u16string uit(bron.size() * 2 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t lengte = icu().naar_kleine_letters(uit.data(), static_cast<int32_t>(uit.size()), bron.data(),
                                  static_cast<int32_t>(bron.size()), "", &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        uit.assign(static_cast<size_t>(lengte), u'\0');
        status = U_ZERO_ERROR;
        lengte = icu().naar_kleine_letters(uit.data(), lengte, bron.data(), static_cast<int32_t>(bron.size()), "", &status);
    }
    if (U_FAILURE(status)) return {};
    uit.resize(static_cast<size_t>(lengte));
    return utf16_naar_utf8(uit);
}

}  // namespace kern
