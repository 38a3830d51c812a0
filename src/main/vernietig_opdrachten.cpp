// vernietig and wis_vrije_ruimte: the destroy run over chosen paths and the free-space wipe of one
// drive, each on a thread of its own in the task slot.
#include <algorithm>
#include <memory>

#include "kern/veilig.hpp"
#include "kern/wis.hpp"
#include "lezers.hpp"
#include "opdrachten.hpp"
#include "taken.hpp"

namespace norvi {

namespace {

using json = nlohmann::json;
using Klok = std::chrono::steady_clock;

// The desktop's limit on small filler files (the console program keeps its own, lower one).
constexpr uint32_t KLEIN_MAX = 20000;

json vrij_voortgang_json(const kern::VrijVoortgang& v) {
    return json{{"pas", v.pas}, {"passen", v.passen}, {"fase", v.fase}, {"bytes", v.bytes}, {"totaal", v.totaal}};
}

json vrij_verslag_json(const kern::VrijVerslag& v) {
    return json{{"bytes", v.bytes},         {"bestanden", v.bestanden},        {"klein", v.klein},
                {"passen", v.passen},       {"gecontroleerd", v.gecontroleerd}, {"gestopt", v.gestopt}};
}

}  // namespace

Uitslag opdracht_vernietig(const Omgeving& omgeving, const Oproep& oproep) {
    Lezer lezer(oproep);
    auto paden = lezer.verplicht<std::vector<std::string>>("paden");
    if (!paden) return tl::unexpected(paden.error());
    auto passen = lezer.verplicht<uint32_t>("passen");
    if (!passen) return tl::unexpected(passen.error());
    if (paden->empty()) return tl::unexpected(std::string("Niets gekozen."));
    auto& t = *omgeving.toestand;
    if (!claim_slot(t.taak_bezig)) return tl::unexpected(std::string("Er loopt al een taak."));
    std::vector<std::string> lijst;
    for (const auto& p : *paden) lijst.push_back(pad_van_pagina(p));
    auto toestand = omgeving.toestand;
    auto venster = omgeving.venster;
    uint32_t n_passen = std::clamp<uint32_t>(*passen, 1, 7);
    start_draad([toestand, venster, lijst = std::move(lijst), n_passen] {
        uint32_t n = 0;
        auto laatst = Klok::now() - std::chrono::seconds(1);
        kern::PadMelder melder = [&](const std::string& pad) {
            ++n;
            if (ms_sinds(laatst) < 151) return;
            laatst = Klok::now();
            stuur_gebeurtenis(*venster, "vernietig", json{{"pad", pad}, {"n", n}});
        };
        auto verslag = kern::vernietig_lijst(lijst, n_passen, melder);
        geef_slot_vrij(toestand->taak_bezig);
        stuur_gebeurtenis(*venster, "vernietig_klaar", wis_verslag_json(verslag));
    });
    return json(nullptr);
}

Uitslag opdracht_wis_vrije_ruimte(const Omgeving& omgeving, const Oproep& oproep) {
    Lezer lezer(oproep);
    auto letter_tekst = lezer.verplicht<std::string>("letter");
    if (!letter_tekst) return tl::unexpected(letter_tekst.error());
    auto passen = lezer.optioneel<uint32_t>("passen");
    if (!passen) return tl::unexpected(passen.error());
    if (letter_tekst->empty()) return tl::unexpected(std::string("Geen schijf"));
    char letter = (*letter_tekst)[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    auto& t = *omgeving.toestand;
    if (!claim_slot(t.taak_bezig)) return tl::unexpected(std::string("Er loopt al een taak."));
    auto stop = nieuwe_stopvlag();
    t.taak_stop.zet(stop);
    auto toestand = omgeving.toestand;
    auto venster = omgeving.venster;
    uint32_t n_passen = passen->value_or(1);
    start_draad([toestand, venster, stop, letter, n_passen] {
        std::string letter_json(1, letter);
        kern::VrijMelder melder = [&](kern::VrijVoortgang v) {
            stuur_gebeurtenis(*venster, "wis_vrij", json{{"letter", letter_json}, {"v", vrij_voortgang_json(v)}});
        };
        auto uitkomst = kern::vrije_ruimte_wissen(letter, n_passen, std::nullopt, *stop, melder, KLEIN_MAX);
        geef_slot_vrij(toestand->taak_bezig);
        json einde = uitkomst ? json{{"letter", letter_json}, {"ok", !uitkomst->gestopt}, {"verslag", vrij_verslag_json(*uitkomst)}}
                              : json{{"letter", letter_json}, {"ok", false}, {"fout", uitkomst.error()}};
        stuur_gebeurtenis(*venster, "wis_vrij_klaar", einde);
    });
    return json(nullptr);
}

}  // namespace norvi
