#include "kleine_letters.hpp"

#include <unicode/ucasemap.h>

#include <memory>

#include "kern/tekst.hpp"

namespace norvi {

namespace {

struct SluitCaseMap {
    void operator()(UCaseMap* map) const { ucasemap_close(map); }
};

UCaseMap* root_casemap() {
    // One per thread: a UCaseMap is not to be shared between threads.
    thread_local std::unique_ptr<UCaseMap, SluitCaseMap> map = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<UCaseMap, SluitCaseMap>(ucasemap_open("", 0, &status));
    }();
    return map.get();
}

bool alles_ascii(std::string_view tekst) {
    for (char c : tekst)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool icu_kleine_letters(std::string_view tekst, std::string& uit) {
    UCaseMap* map = root_casemap();
    if (!map) return false;
    // Lower-casing can grow a text (U+0130 takes three bytes from two); one retry with the size ICU asks.
    uit.resize(tekst.size() + 16);
    for (int poging = 0; poging < 2; ++poging) {
        UErrorCode status = U_ZERO_ERROR;
        int32_t lengte = ucasemap_utf8ToLower(map, uit.data(), static_cast<int32_t>(uit.size()), tekst.data(),
                                              static_cast<int32_t>(tekst.size()), &status);
        if (status == U_BUFFER_OVERFLOW_ERROR) {
            uit.resize(static_cast<size_t>(lengte));
            continue;
        }
        if (U_FAILURE(status)) return false;
        uit.resize(static_cast<size_t>(lengte));
        return true;
    }
    return false;
}

}  // namespace

void naar_kleine_letters(std::string_view tekst, std::string& uit) {
    if (alles_ascii(tekst)) {
        uit.assign(tekst);
        for (char& c : uit)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        return;
    }
    if (icu_kleine_letters(tekst, uit)) return;
    // Ill-formed UTF-8 that ICU refused: repair it first (U+FFFD in place), then map.
    std::string hersteld = kern::geldige_utf8(tekst);
    if (!icu_kleine_letters(hersteld, uit)) uit = std::move(hersteld);
}

std::string kleine_letters(std::string_view tekst) {
    std::string uit;
    naar_kleine_letters(tekst, uit);
    return uit;
}

}  // namespace norvi
