#include "weergave.hpp"

#include <algorithm>
#include <iterator>

#include <fmt/format.h>

#include "kern/tekst.hpp"

namespace nvcli {

namespace {

// Decodes one UTF-8 character at i; invalid bytes count as one U+FFFD character.
char32_t volgend_teken(std::string_view t, size_t& i) {
    unsigned char b = static_cast<unsigned char>(t[i]);
    size_t lengte = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (lengte == 0 || i + lengte > t.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = lengte == 1 ? b : b & (0x7F >> lengte);
    for (size_t k = 1; k < lengte; ++k) {
        unsigned char v = static_cast<unsigned char>(t[i + k]);
        if ((v & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (v & 0x3F);
    }
    i += lengte;
    return c;
}

// Characters that drive the terminal rather than show: control characters (C0, DEL, C1), and the
// bidirectional embeddings, overrides and isolates, which turn the rest of a line around on screen
// (a name "gpj.exe" shown as "exe.jpg").
bool is_stuurteken(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void voeg_toe(std::string& uit, std::string_view t, size_t van, size_t tot) { uit.append(t.substr(van, tot - van)); }

}  // namespace

std::string debug_tekst(std::string_view tekst) {
    std::string schoon = kern::geldige_utf8(tekst);
    std::string uit = "\"";
    size_t i = 0;
    while (i < schoon.size()) {
        size_t van = i;
        char32_t c = volgend_teken(schoon, i);
        switch (c) {
            case '"': uit += "\\\""; break;
            case '\\': uit += "\\\\"; break;
            case '\n': uit += "\\n"; break;
            case '\r': uit += "\\r"; break;
            case '\t': uit += "\\t"; break;
            default:
                if (is_stuurteken(c)) uit += fmt::format("\\u{{{:x}}}", static_cast<uint32_t>(c));
                else voeg_toe(uit, schoon, van, i);
        }
    }
    return uit + "\"";
}

void voeg_veilig_veld_toe(std::string& uit, std::string_view tekst) {
    // Printable ASCII is valid and drives nothing: as it is (the common case, and a scan prints
    // three fields for every result).
    if (std::all_of(tekst.begin(), tekst.end(), [](char c) { return c >= 0x20 && c < 0x7F; })) {
        uit.append(tekst);
        return;
    }
    std::string schoon = kern::geldige_utf8(tekst);
    size_t i = 0;
    while (i < schoon.size()) {
        size_t van = i;
        char32_t c = volgend_teken(schoon, i);
        if (is_stuurteken(c)) fmt::format_to(std::back_inserter(uit), "\\u{{{:x}}}", static_cast<uint32_t>(c));
        else voeg_toe(uit, schoon, van, i);
    }
}

std::string veilig_veld(std::string_view tekst) {
    std::string uit;
    voeg_veilig_veld_toe(uit, tekst);
    return uit;
}

std::string debug(const kern::Partitie& p) {
    return fmt::format("Partitie {{ nr: {}, begin: {}, lengte: {}, soort: {}, bestandssysteem: {} }}", p.nr, p.begin,
                       p.lengte, debug_tekst(p.soort), debug_tekst(p.bestandssysteem));
}

std::string debug(uint64_t getal) { return std::to_string(getal); }
std::string debug(const std::string& tekst) { return debug_tekst(tekst); }
std::string debug(bool waarde) { return waarde ? "true" : "false"; }

std::string duur_tekst(std::chrono::nanoseconds duur) {
    uint64_t ns = duur.count() < 0 ? 0 : static_cast<uint64_t>(duur.count());
    auto met_breuk = [](uint64_t geheel, uint64_t rest, int cijfers, std::string_view eenheid) {
        std::string breuk = fmt::format("{:0{}}", rest, cijfers);
        while (!breuk.empty() && breuk.back() == '0') breuk.pop_back();
        return breuk.empty() ? fmt::format("{}{}", geheel, eenheid) : fmt::format("{}.{}{}", geheel, breuk, eenheid);
    };
    if (ns >= 1'000'000'000) return met_breuk(ns / 1'000'000'000, ns % 1'000'000'000, 9, "s");
    if (ns >= 1'000'000) return met_breuk(ns / 1'000'000, ns % 1'000'000, 6, "ms");
    if (ns >= 1'000) return met_breuk(ns / 1'000, ns % 1'000, 3, "µs");
    return fmt::format("{}ns", ns);
}

}  // namespace nvcli
