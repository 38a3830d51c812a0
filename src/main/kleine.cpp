#include "kleine.hpp"

#include <cstdlib>

#include "opdrachten.hpp"
#include "lezers.hpp"
#include "platform/beheer.hpp"
#include "platform/contextmenu.hpp"
#include "platform/verkenner.hpp"
#include "start.hpp"

namespace norvi {

std::string menu_waarde(std::string_view tekst) {
    // Cut at 80 code points: a code point starts at every byte that is not a continuation byte.
    size_t tekens = 0, eind = 0;
    while (eind < tekst.size()) {
        if ((static_cast<unsigned char>(tekst[eind]) & 0xC0) != 0x80) {
            if (tekens == 80) break;
            ++tekens;
        }
        ++eind;
    }
    std::string uit;
    for (size_t i = 0; i < eind; ++i) {
        char c = tekst[i];
        switch (c) {
            case '\n': uit += "\\n"; break;
            case '\t': uit += "\\t"; break;
            case '\r': uit += "\\r"; break;
            case '\\': uit += "\\\\"; break;
            case ' ':
                // Readers trim leading blanks of a value; "\s" keeps one.
                uit += i == 0 ? "\\s" : " ";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) break;
                uit += c;
        }
    }
    return uit;
}

Uitslag opdracht_info(const Omgeving& omgeving, const Oproep&) {
    return start_info(omgeving.argumenten, platform::is_beheerder());
}

Uitslag opdracht_herstart_beheerder(const Omgeving& omgeving, const Oproep& oproep) {
    auto letter = Lezer(oproep).optioneel<std::string>("letter");
    if (!letter) return tl::unexpected(letter.error());
    auto programma = platform::eigen_programma();
    if (!programma) return tl::unexpected(platform::fout_tekst(programma.error()));
    std::vector<std::string> args;
    if (*letter && !(*letter)->empty()) {
        // Only the first character: "e:" passes "e".
        const std::string& l = **letter;
        size_t n = 1;
        while (n < l.size() && (static_cast<unsigned char>(l[n]) & 0xC0) == 0x80) ++n;
        args = {"--schijf", l.substr(0, n)};
    }
    switch (platform::start_als_beheerder(*programma, args)) {
        case platform::Verhoging::Onmogelijk: return tl::unexpected(std::string(NIET_HIER));
        case platform::Verhoging::Geweigerd: return tl::unexpected(std::string(GEWEIGERD));
        case platform::Verhoging::Gestart: break;
    }
    // The elevated copy runs; this one ends. When the loop cannot be asked, end here and now.
    if (!omgeving.venster || !omgeving.venster->beeindig(0)) std::exit(0);
    return nullptr;
}

Uitslag opdracht_open_map(const Omgeving& omgeving, const Oproep& oproep) {
    auto pad = Lezer(oproep).verplicht<std::string>("pad");
    if (!pad) return tl::unexpected(pad.error());
    // One argument, no shell. A path that starts with "-" would be read as an option by xdg-open.
    omgeving.open_in_verkenner(!pad->empty() && pad->front() == '-' ? "./" + *pad : *pad);
    return nullptr;
}

Uitslag opdracht_open_link(const Omgeving& omgeving, const Oproep& oproep) {
    auto url = Lezer(oproep).verplicht<std::string>("url");
    if (!url) return tl::unexpected(url.error());
    if (url->rfind("https://", 0) == 0) omgeving.open_in_verkenner(*url);
    return nullptr;
}

Uitslag opdracht_menu_tekst(const Omgeving&, const Oproep& oproep) {
    auto tekst = Lezer(oproep).verplicht<std::string>("tekst");
    if (!tekst) return tl::unexpected(tekst.error());
    const std::string waarde = menu_waarde(*tekst);
    for (const auto& bestand : platform::contextmenu_bestanden()) platform::herschrijf_menu_naam(bestand, waarde);
    return nullptr;
}

}  // namespace norvi
