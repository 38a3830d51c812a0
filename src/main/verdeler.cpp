#include "verdeler.hpp"

#include <new>

#include <fmt/format.h>

#include "opdrachten.hpp"

namespace norvi {

namespace {

// A command that runs out of memory answers with an error; the program goes on.
Uitslag voer_uit(Uitvoering doe, const Omgeving& omgeving, Oproep& oproep) {
    try {
        return doe(omgeving, oproep);
    } catch (const std::bad_alloc&) {
        return tl::unexpected(std::string("Onvoldoende geheugen voor deze opdracht."));
    }
}

// One line per command. Names are compared exactly and case-sensitively.
constexpr Opdracht TABEL[] = {
    {"info", Loopt::Nu, opdracht_info},
    {"resultaten", Loopt::Nu, opdracht_resultaten},
    {"alle_ids", Loopt::Nu, opdracht_alle_ids},
    {"mappen", Loopt::Nu, opdracht_mappen},
    // Waits for the consent prompt, which may take long: off the window's thread (see the command).
    {"herstart_beheerder", Loopt::Taak, opdracht_herstart_beheerder},
    {"menu_tekst", Loopt::Nu, opdracht_menu_tekst},
    {"open_map", Loopt::Nu, opdracht_open_map},
    {"open_link", Loopt::Nu, opdracht_open_link},
    {"start_scan", Loopt::Nu, opdracht_start_scan},
    {"stop_scan", Loopt::Nu, opdracht_stop_scan},
    {"controleer_doel", Loopt::Taak, opdracht_controleer_doel},
    {"herstel", Loopt::Nu, opdracht_herstel},
    {"vernietig", Loopt::Nu, opdracht_vernietig},
    {"wis_vrije_ruimte", Loopt::Nu, opdracht_wis_vrije_ruimte},
    {"voorbeeld", Loopt::Taak, opdracht_voorbeeld},
    {"schijven", Loopt::Taak, opdracht_schijven},
    {"toestellen", Loopt::Taak, opdracht_toestellen},
    {"partities_kopie", Loopt::Taak, opdracht_partities_kopie},
    {"partities_toestel", Loopt::Taak, opdracht_partities_toestel},
    {"wis", Loopt::Taak, opdracht_wis},
};

}  // namespace

std::span<const Opdracht> opdrachten() { return TABEL; }

bool opdracht_verdeler(const Omgeving& omgeving, Oproep& oproep) {
    const Opdracht* gekozen = nullptr;
    for (const auto& opdracht : TABEL)
        if (opdracht.naam == oproep.naam) {
            gekozen = &opdracht;
            break;
        }
    if (!gekozen) return false;
    if (gekozen->loopt == Loopt::Nu || !omgeving.werkers) {
        auto uitslag = voer_uit(gekozen->doe, omgeving, oproep);
        oproep.antwoord(std::move(uitslag));
        return true;
    }
    // The call moves into the task at once; the task reads the arguments, runs and answers.
    omgeving.werkers->geef([&omgeving, doe = gekozen->doe, oproep = std::move(oproep)]() mutable {
        auto uitslag = voer_uit(doe, omgeving, oproep);
        oproep.antwoord(std::move(uitslag));
    });
    return true;
}

void verwerk_oproep(const Omgeving& omgeving, Oproep oproep) {
    if (opdracht_verdeler(omgeving, oproep)) return;
    auto antwoord = std::move(oproep.antwoord);
    if (antwoord) antwoord(tl::unexpected(fmt::format("Command {} not found", oproep.naam)));
}

}  // namespace norvi
