#pragma once
// The commands of the page, each reading its own arguments from the call. Registered in the table
// of verdeler.cpp.
#include "oproep.hpp"
#include "verdeler.hpp"

namespace norvi {

Uitslag opdracht_info(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_herstart_beheerder(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_open_map(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_open_link(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_menu_tekst(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_resultaten(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_alle_ids(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_mappen(const Omgeving& omgeving, const Oproep& oproep);

// The jobs and the commands around them.
Uitslag opdracht_start_scan(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_stop_scan(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_controleer_doel(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_herstel(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_vernietig(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_wis_vrije_ruimte(const Omgeving& omgeving, const Oproep& oproep);

// The preview, the drive and disk queries and the remnant wipe (tasks).
Uitslag opdracht_voorbeeld(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_schijven(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_toestellen(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_partities_kopie(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_partities_toestel(const Omgeving& omgeving, const Oproep& oproep);
Uitslag opdracht_wis(const Omgeving& omgeving, const Oproep& oproep);

}  // namespace norvi
