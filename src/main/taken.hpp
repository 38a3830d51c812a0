#pragma once
// The long jobs of the page (scan, restore, destroy, free-space wipe) and the helpers they share:
// starting a thread that nobody joins, the throttle of their progress events, the JSON forms of
// the engine's reports.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "kern/mod.hpp"
#include "kern/wis.hpp"
#include "toestand.hpp"

namespace norvi {

// Starts body on a thread of its own that is never joined. A system that cannot start a thread
// stops the program: nothing sensible can follow.
void start_draad(std::function<void()> body);

// The monotonic clock that the progress throttles read: the real one, unless a test moves its own.
using Tijdstip = std::chrono::steady_clock::time_point;
using Klokfunctie = std::function<Tijdstip()>;
inline Tijdstip echte_klok() { return std::chrono::steady_clock::now(); }

// Whole milliseconds from `sinds` to `nu`; 0 when `nu` is earlier.
uint64_t ms_sinds(Tijdstip sinds, Tijdstip nu = echte_klok());

// The stop flag in a slot of Toestand, set when present.
void zet_stop(Bewaakt<std::optional<StopVlag>>& slot);

// On the program's way out: the running scan and task are asked to stop, and the exit waits until
// both slots are free (at most `hoogstens`), so that a free-space wipe removes its filler files and a
// destroy or restore ends between two files rather than in the middle of one.
void stop_taken_bij_afsluiten(Toestand& toestand, std::chrono::milliseconds hoogstens);

// Copies, in list order, every result whose id is among ids (each once).
std::vector<kern::Vondst> kies_vondsten(Toestand& toestand, const std::vector<uint32_t>& ids);

nlohmann::json wis_verslag_json(const kern::WisVerslag& verslag);
nlohmann::json voortgang_json(const kern::Voortgang& voortgang);

// The same-place test of a restore target: on the scanned drive by letter, or on a drive of the
// scanned physical disk; on this platform also when the nearest existing folder of the target lies on
// the scanned file system or device.
bool zelfde_plek(Toestand& toestand, const std::string& doel);

// A path from the page: "X:\..." is resolved through the drive map (the drive's root folder, "\" as
// "/"); any other text is used as it is.
std::string pad_van_pagina(const std::string& pad);

class Venster;
// The scan's progress callback: appends a batch to the result list, numbering it, and sends
// "voortgang" at once for a batch, otherwise only after more than 250 ms or at 1000 per mille.
void meld_voortgang(Toestand& toestand, Venster& venster, kern::Voortgang voortgang, std::vector<kern::Vondst> partij,
                    Tijdstip& laatst_gemeld, const Klokfunctie& klok = echte_klok);

}  // namespace norvi
