/*
 * Turns the engine's enumerations into words and back, and judges files by their extension. Each
 * word table is indexed by the enumerator's number, and the lookups from a word walk that same
 * table through woord, so both directions agree as long as table, enumeration and loop bound grow
 * together. The extension functions rest on bestandssoort, and an extension without a row there
 * becomes Overig or "not tested".
 */
#include "kern/mod.hpp"

#include <array>
#include <iterator>

#include "kern/bestandssoort.hpp"

namespace kern {

// The cast is an unchecked index: the table's order must follow the enumerators' numbers, and a
// number from outside has to be checked before it is cast to Staat.
std::string_view woord(Staat staat) {
    static constexpr std::array<std::string_view, 4> woorden{"goed", "deels", "overschreven", "onbekend"};
    return woorden[static_cast<size_t>(staat)];
}

std::string_view woord(Herkomst herkomst) {
    static constexpr std::array<std::string_view, 5> woorden{"snel", "diep", "prullenbak", "versie", "bestaand"};
    return woorden[static_cast<size_t>(herkomst)];
}

std::string_view woord(Soort soort) {
    static constexpr std::array<std::string_view, 7> woorden{"foto",    "document", "video", "muziek",
                                                             "archief", "ontwerp",  "overig"};
    return woorden[static_cast<size_t>(soort)];
}

std::string_view naam_van(Staat staat) {
    static constexpr std::array<std::string_view, 4> namen{"Goed", "Deels", "Overschreven", "Onbekend"};
    return namen[static_cast<size_t>(staat)];
}

std::string_view naam_van(Herkomst herkomst) {
    static constexpr std::array<std::string_view, 5> namen{"Snel", "Diep", "Prullenbak", "Versie", "Bestaand"};
    return namen[static_cast<size_t>(herkomst)];
}

// The 4 is the length of the table in woord. The match is exact, so "goed" gives Goed while "Goed"
// gives nothing.
std::optional<Staat> staat_uit_woord(std::string_view w) {
    for (uint8_t i = 0; i < 4; ++i)
        if (woord(static_cast<Staat>(i)) == w) return static_cast<Staat>(i);
    return std::nullopt;
}

std::optional<Herkomst> herkomst_uit_woord(std::string_view w) {
    for (uint8_t i = 0; i < 5; ++i)
        if (woord(static_cast<Herkomst>(i)) == w) return static_cast<Herkomst>(i);
    return std::nullopt;
}

std::optional<Soort> soort_uit_woord(std::string_view w) {
    for (uint8_t i = 0; i < 7; ++i)
        if (woord(static_cast<Soort>(i)) == w) return static_cast<Soort>(i);
    return std::nullopt;
}

std::string extensie_van(std::string_view naam) {
    auto punt = naam.rfind('.');
    // A leading dot is part of the name: ".profiel" has no extension, while "a.tar.GZ" gives "gz".
    if (punt == std::string_view::npos || punt == 0) return {};
    std::string ext(naam.substr(punt + 1));
    if (ext.empty() || ext.size() > 8) return {};
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return ext;
}

Soort soort_van(std::string_view ext) {
    const auto* rij = bestandssoort(ext);
    return rij ? rij->soort : Soort::Overig;
}

uint8_t begin_past_bij_soort(std::string_view ext, std::span<const uint8_t> kop) {
    const auto* rij = bestandssoort(ext);
    if (!rij || !rij->kop) return 2;
    // Tested before past is called, so that past gets at least the nodig bytes.
    if (kop.size() < rij->kop->nodig) return 0;
    return rij->kop->past(kop) ? 1 : 0;
}

Vondst kloon_vondst(const Vondst& vondst) { return vondst; }

void voeg_partij_toe(std::vector<Vondst>& lijst, std::vector<Vondst>&& partij) {
    if (lijst.empty()) lijst = std::move(partij);
    else lijst.insert(lijst.end(), std::make_move_iterator(partij.begin()), std::make_move_iterator(partij.end()));
}

}  // namespace kern
