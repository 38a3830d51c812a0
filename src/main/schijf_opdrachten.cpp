// schijven, toestellen, partities_kopie and partities_toestel: what the start screen offers to scan.
// They only read, and touch nothing of the application state.
#include <fmt/format.h>

#include "kern/bron.hpp"
#include "kern/bytes.hpp"
#include "kern/partities.hpp"
#include "kern/schijven.hpp"
#include "lezers.hpp"
#include "opdrachten.hpp"
#include "platform/bestand.hpp"
#include "platform/opslag.hpp"
#include "platform/schijfkaart.hpp"

namespace norvi {

namespace {

using json = nlohmann::json;

constexpr uint32_t TOESTELLEN = 32;

std::string bijgesneden(std::string tekst) {
    const char* wit = " \t\r\n\v\f";
    auto eerste = tekst.find_first_not_of(wit);
    if (eerste == std::string::npos) return {};
    return tekst.substr(eerste, tekst.find_last_not_of(wit) - eerste + 1);
}

// Vendor and product of the device descriptor, joined by a blank; empty when it has neither.
std::string toestel_naam(const std::string& apparaat) {
    auto beschrijving = platform::apparaat_beschrijving(apparaat);
    if (!beschrijving) return {};
    std::span<const uint8_t> b(*beschrijving);
    auto maker = kern::model_naam(b, kern::lees_u32_le(b, platform::BESCHRIJVING_MAKER));
    auto product = kern::model_naam(b, kern::lees_u32_le(b, platform::BESCHRIJVING_PRODUCT));
    return bijgesneden(maker + " " + product);
}

json partitie_antwoord(const kern::Bron& bron) {
    json partities = json::array();
    for (const auto& p : kern::lees_partities(bron))
        partities.push_back(json{{"nr", p.nr},
                                 {"begin", p.begin},
                                 {"lengte", p.lengte},
                                 {"soort", p.soort},
                                 {"bestandssysteem", p.bestandssysteem}});
    return json{{"lengte", bron.lengte}, {"partities", partities}};
}

}  // namespace

Uitslag opdracht_schijven(const Omgeving&, const Oproep&) {
    json lijst = json::array();
    for (const auto& s : kern::schijven_lijst())
        lijst.push_back(json{{"letter", std::string(1, s.letter)},
                             {"label", s.label},
                             {"bestandssysteem", s.bestandssysteem},
                             {"totaal", s.totaal},
                             {"vrij", s.vrij},
                             {"soort", s.soort},
                             {"verwisselbaar", s.verwisselbaar},
                             {"systeem", s.systeem}});
    return lijst;
}

Uitslag opdracht_toestellen(const Omgeving&, const Oproep&) {
    auto schijven = kern::schijven_lijst();
    std::vector<std::pair<char, std::optional<uint32_t>>> nummers;
    for (const auto& s : schijven) nummers.emplace_back(s.letter, kern::schijfnummer(s.letter));
    json lijst = json::array();
    for (uint32_t nr = 0; nr < TOESTELLEN; ++nr) {
        auto pad = platform::fysieke_schijf(nr);
        if (!pad) continue;
        // Opening is the test that the disk is there: a card reader without a card is left out. A
        // disk that only refuses reading to this user is there all the same (Windows opens it with no
        // access rights); its size is then unknown.
        auto bestand = platform::open_om_te_lezen(*pad);
        if (!bestand && platform::soort_van_fout(bestand.error()) != platform::FoutSoort::Geweigerd) continue;
        uint64_t grootte = 0;
        if (bestand)
            if (auto lengte = platform::apparaat_lengte(*bestand)) grootte = *lengte;
        bestand = platform::Bestand{};  // closed before the slower sysfs queries
        std::string naam = toestel_naam(*pad);
        if (naam.empty()) naam = fmt::format("Schijf {}", nr);
        std::string letters;
        for (const auto& [letter, schijf] : nummers) {
            if (schijf != nr) continue;
            if (!letters.empty()) letters += ' ';
            letters += fmt::format("{}:", letter);
        }
        lijst.push_back(json{{"nr", nr}, {"naam", naam}, {"grootte", grootte}, {"letters", letters}});
    }
    return lijst;
}

Uitslag opdracht_partities_kopie(const Omgeving&, const Oproep& oproep) {
    auto pad = Lezer(oproep).verplicht<std::string>("pad");
    if (!pad) return tl::unexpected(pad.error());
    // The page chose this path: no link is followed out of it and only files and block devices are read.
    auto bron = kern::open_gekozen_kopie(*pad);
    if (!bron) return tl::unexpected(fmt::format("Kan de kopie niet openen: {}", platform::fout_tekst(bron.error())));
    return partitie_antwoord(*bron);
}

Uitslag opdracht_partities_toestel(const Omgeving&, const Oproep& oproep) {
    auto nr = Lezer(oproep).verplicht<uint32_t>("nr");
    if (!nr) return tl::unexpected(nr.error());
    auto bron = kern::open_toestel(*nr);
    if (!bron) return tl::unexpected(kern::toegang_melding(bron.error()));
    return partitie_antwoord(*bron);
}

}  // namespace norvi
