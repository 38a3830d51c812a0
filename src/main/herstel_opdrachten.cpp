// controleer_doel, herstel and the restore job: chosen results written into a folder on another
// drive, one "herstel" event at most every 150 ms, "herstel_klaar" at the end.
#include <cctype>
#include <memory>

#include <fmt/format.h>

#include "kern/herstel.hpp"
#include "kern/schijven.hpp"
#include "lezers.hpp"
#include "opdrachten.hpp"
#include "platform/kenmerken.hpp"
#include "platform/schijfkaart.hpp"
#include "platform/schrijfmap.hpp"
#include "taken.hpp"

namespace norvi {

namespace {

using json = nlohmann::json;
using Klok = std::chrono::steady_clock;

// Everything one restore needs, filled before its thread starts. The thread's lambda holds the
// shared_ptr, so the job, and through it the state and window, outlives the command call.
struct HerstelJob {
    std::string doel;      // as the page sent it, for the report
    std::string doelpad;   // resolved through the drive map
    std::vector<kern::Vondst> vondsten;
    std::optional<kern::Bron> bron;
    bool structuur = false;
    StopVlag stop;
    std::shared_ptr<Toestand> toestand;
    std::shared_ptr<Venster> venster;
};

// The device or image file that the last scan read, when known.
std::optional<std::string> bron_pad(Toestand& t) {
    // A scanned drive letter decides alone: when its device is unknown the answer is empty, and
    // the disk number and copy path below are not tried.
    auto letter = t.scan_bron.met([](const std::optional<kern::Bron>& b) { return b ? b->letter : std::nullopt; });
    if (letter) {
        if (auto station = platform::station(*letter); station && !station->apparaat.empty()) return station->apparaat;
        return std::nullopt;
    }
    if (auto nr = t.schijf_nr.kopie()) return platform::fysieke_schijf(*nr);
    return t.kopie_pad.kopie();
}

void herstel_taak(std::shared_ptr<HerstelJob> job) {
    uint64_t totaal_bytes = 0;
    for (const auto& v : job->vondsten) totaal_bytes += v.grootte;
    // One second back, so the first progress call already passes the 150 ms test and sends an
    // event.
    auto laatst = Klok::now() - std::chrono::seconds(1);
    uint32_t ok = 0, nul = 0, klaar = 0;
    uint64_t klaar_bytes = 0;
    json fouten = json::array();
    kern::herstel_alle(
        job->bron, job->vondsten, job->doelpad, job->structuur, kern::HERSTEL_SCHRIJVERS,
        [&](size_t i) {
            if (job->stop->load()) return false;
            if (ms_sinds(laatst) > 150) {
                stuur_gebeurtenis(*job->venster, "herstel",
                                  json{{"nr", klaar},
                                       {"totaal", job->vondsten.size()},
                                       {"bytes", klaar_bytes},
                                       {"totaal_bytes", totaal_bytes},
                                       {"naam", job->vondsten[i].naam}});
                laatst = Klok::now();
            }
            return true;
        },
        [&](size_t i, const kern::HerstelUitslag& telling) {
            const auto& v = job->vondsten[i];
            if (telling) {
                ++ok;
                // A subset of ok: such a file counts in both. A result of 0 bytes is left out.
                if (telling->nul && telling->bytes > 0) ++nul;
            } else {
                fouten.push_back(json{{"naam", v.naam}, {"fout", telling.error()}});
            }
            ++klaar;
            // Adds the expected size, for failures too, so the sum moves towards totaal_bytes
            // whatever was really written: a failed 4 MB file still adds 4 MB.
            klaar_bytes += v.grootte;
        });
    // Freed before the final event: a page that starts a new restore on herstel_klaar could
    // otherwise be refused because the slot was still taken.
    geef_slot_vrij(job->toestand->taak_bezig);
    stuur_gebeurtenis(*job->venster, "herstel_klaar",
                      json{{"ok", ok},
                           {"totaal", job->vondsten.size()},
                           {"fouten", fouten},
                           {"nul", nul},
                           {"doel", job->doel},
                           {"gestopt", job->stop->load()}});
}

}  // namespace

// Maps a path with a drive letter onto that drive's root: with E at /media/usb, "E:\foto\a" gives
// "/media/usb/foto/a", and "E:" or "E:\" gives the root itself. A path without a letter, or with
// an unknown one, comes back unchanged.
std::string pad_van_pagina(const std::string& pad) {
    if (pad.size() < 2 || pad[1] != ':' || !std::isalpha(static_cast<unsigned char>(pad[0]))) return pad;
    auto station = platform::station(pad[0]);
    if (!station || station->wortel.empty()) return pad;
    std::string rest = pad.substr(2);
    for (char& c : rest)
        if (c == '\\') c = '/';
    while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
    std::string wortel = station->wortel;
    if (rest.empty()) return wortel;
    if (wortel.back() != '/') wortel += '/';
    return wortel + rest;
}

// True when the target is found to lie on the scanned storage, tested by letter, then by disk
// number, then by device or image path. An empty target gives false, and so does a source that
// none of the three can identify.
bool zelfde_plek(Toestand& t, const std::string& doel) {
    if (doel.empty()) return false;
    char c = doel[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    auto letter = t.scan_bron.met([](const std::optional<kern::Bron>& b) { return b ? b->letter : std::nullopt; });
    // The colon keeps a relative name such as "Extra" from matching drive E here.
    if (letter && *letter == c && doel.size() > 1 && doel[1] == ':') return true;
    if (auto nr = t.schijf_nr.kopie(); nr && kern::schijfnummer(c) == nr) return true;
    // On this platform a target is a path, which may lie on the scanned storage without naming its
    // letter: then the storage itself decides.
    auto bron = bron_pad(t);
    return bron && kern::doel_op_bron(*bron, pad_van_pagina(doel));
}

// vrij stays 0 when the space cannot be read, so the page gets 0 both for a full drive and for an
// unknown one.
Uitslag opdracht_controleer_doel(const Omgeving& omgeving, const Oproep& oproep) {
    auto doel = Lezer(oproep).verplicht<std::string>("doel");
    if (!doel) return tl::unexpected(doel.error());
    bool zelfde = zelfde_plek(*omgeving.toestand, *doel);
    uint64_t vrij = 0;
    std::string pad = pad_van_pagina(*doel);
    if (!pad.empty()) {
        if (auto ruimte = platform::ruimte_van(pad)) vrij = ruimte->beschikbaar;
    }
    return json{{"zelfde", zelfde}, {"vrij", vrij}};
}

// Checks the arguments and target first and claims the slot after them, so none of these refusals
// has to release it. Once started, herstel_taak frees it at the end.
Uitslag opdracht_herstel(const Omgeving& omgeving, const Oproep& oproep) {
    Lezer lezer(oproep);
    auto ids = lezer.verplicht<std::vector<uint32_t>>("ids");
    if (!ids) return tl::unexpected(ids.error());
    auto doel = lezer.verplicht<std::string>("doel");
    if (!doel) return tl::unexpected(doel.error());
    auto structuur = lezer.verplicht<bool>("structuur");
    if (!structuur) return tl::unexpected(structuur.error());
    auto& t = *omgeving.toestand;
    auto bron = t.scan_bron.kopie();
    if (zelfde_plek(t, *doel)) return tl::unexpected(std::string("zelfde"));
    // Never into the program's working folder by default: the target must be a whole path.
    std::string doelpad = pad_van_pagina(*doel);
    if (doelpad.empty() || doelpad[0] != '/')
        return tl::unexpected(std::string("Kies een doelmap met een volledig pad."));
    if (!claim_slot(t.taak_bezig)) return tl::unexpected(std::string("Er loopt al een herstelling."));
    auto job = std::make_shared<HerstelJob>();
    job->doel = *doel;
    job->doelpad = std::move(doelpad);
    job->vondsten = kies_vondsten(t, *ids);
    job->bron = std::move(bron);
    job->structuur = *structuur;
    job->stop = nieuwe_stopvlag();
    // Published before the thread starts, so a stop request finds this job's flag and not that of
    // an earlier one.
    t.taak_stop.zet(job->stop);
    job->toestand = omgeving.toestand;
    job->venster = omgeving.venster;
    // The null below only means started; the outcome reaches the page through the events.
    start_draad([job] { herstel_taak(job); });
    return json(nullptr);
}

}  // namespace norvi
