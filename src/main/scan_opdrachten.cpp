// start_scan, stop_scan and the scan job: opens the chosen source, runs the engine's scans on a
// thread of its own and appends every batch to the result list, numbering the results by their
// place in it.
#include <chrono>
#include <memory>

#include <fmt/format.h>

#include "kern/bron.hpp"
#include "kern/prullenbak.hpp"
#include "kern/scan.hpp"
#include "kern/versies.hpp"
#include "lezers.hpp"
#include "opdrachten.hpp"
#include "platform/beheer.hpp"
#include "platform/fout.hpp"
#include "platform/omgeving.hpp"
#include "taken.hpp"

namespace norvi {

namespace {

using json = nlohmann::json;

// What the page asks to scan. soort decides which members matter: "toestel" needs nr, "schijf"
// needs letter, "map" needs pad, "prullenbak" needs none, and any other value is taken as an image
// copy, which needs pad. A missing one is not refused here but by the job, so the page hears of it
// in scan_klaar and not as the command's error.
struct ScanVraag {
    std::string soort;
    std::optional<std::string> letter;
    std::optional<std::string> pad;
    std::optional<uint64_t> begin;
    std::optional<uint64_t> lengte;
    bool diep = false;
    bool alleen_vrij = false;
    bool ook_bestaand = false;
    std::optional<uint32_t> nr;
    bool versies = false;
};

// lid has two layers: the outer one holds a read error, the inner one is empty when the member has
// no value. Both become an error here, so a caller gets a plain T. Without "diep" the text is
// "missing field `diep` of struct ScanVraag".
template <class T>
Gelezen<T> nodig(const RecordLezer& leden, std::string_view naam) {
    auto waarde = leden.lid<T>(naam);
    if (!waarde) return tl::unexpected(waarde.error());
    if (!*waarde) return tl::unexpected(fmt::format("missing field `{}` of struct ScanVraag", naam));
    return std::move(**waarde);
}

// Reads the members in the order of the struct and stops at the first error, so that order decides
// which error is reported when several members are bad.
Gelezen<ScanVraag> lees_scanvraag(const RecordLezer& leden) {
    ScanVraag v;
    auto soort = nodig<std::string>(leden, "soort");
    if (!soort) return tl::unexpected(soort.error());
    auto letter = leden.lid<std::string>("letter");
    if (!letter) return tl::unexpected(letter.error());
    auto pad = leden.lid<std::string>("pad");
    if (!pad) return tl::unexpected(pad.error());
    auto begin = leden.lid<uint64_t>("begin");
    if (!begin) return tl::unexpected(begin.error());
    auto lengte = leden.lid<uint64_t>("lengte");
    if (!lengte) return tl::unexpected(lengte.error());
    auto diep = nodig<bool>(leden, "diep");
    if (!diep) return tl::unexpected(diep.error());
    auto alleen_vrij = nodig<bool>(leden, "alleen_vrij");
    if (!alleen_vrij) return tl::unexpected(alleen_vrij.error());
    auto ook_bestaand = leden.lid<bool>("ook_bestaand");
    if (!ook_bestaand) return tl::unexpected(ook_bestaand.error());
    auto nr = leden.lid<uint32_t>("nr");
    if (!nr) return tl::unexpected(nr.error());
    auto versies = leden.lid<bool>("versies");
    if (!versies) return tl::unexpected(versies.error());
    v.soort = std::move(*soort);
    v.letter = std::move(*letter);
    v.pad = std::move(*pad);
    v.begin = *begin;
    v.lengte = *lengte;
    v.diep = *diep;
    v.alleen_vrij = *alleen_vrij;
    // Of the flags, only ook_bestaand and versies may be left out and then count as false; diep
    // and alleen_vrij must be given.
    v.ook_bestaand = ook_bestaand->value_or(false);
    v.nr = *nr;
    v.versies = versies->value_or(false);
    return v;
}

// Everything the scan thread needs after the command has returned. The shared pointers keep the
// state and the window alive until the thread is done with them.
struct ScanJob {
    ScanVraag vraag;
    std::shared_ptr<Toestand> toestand;
    std::shared_ptr<Venster> venster;
    StopVlag stop;
    Tijdstip start = echte_klok();
    // Must stay below start, which it is computed from. Lying a second back, it lets the first
    // report through the 250 ms limit even when that report has no results.
    Tijdstip laatst_gemeld = start - std::chrono::seconds(1);
};

// A source chosen on the page is opened as the engine opens it; the raw opener refuses what is not a
// regular file or a block device, so a FIFO never hangs the job.
std::optional<std::string> open_en_scan(ScanJob& job, const kern::ScanMelder& melder) {
    // Returns the message for the page, or nothing when the scan ran without an error. The number
    // or path is stored before opening, so the state holds it even when opening fails.
    const auto& vraag = job.vraag;
    auto& t = *job.toestand;
    kern::Bron bron;
    // Only a whole disk or an image copy may be narrowed to one of its partitions.
    bool deel_toegestaan = false;
    if (vraag.soort == "toestel") {
        if (!vraag.nr) return std::string("Geen schijf gekozen");
        t.schijf_nr.zet(*vraag.nr);
        auto open = kern::open_toestel(*vraag.nr);
        if (!open) return kern::toegang_melding(open.error());
        bron = std::move(*open);
        deel_toegestaan = true;
    } else if (vraag.soort == "schijf") {
        if (!vraag.letter || vraag.letter->empty()) return std::string("Geen schijf gekozen");
        // Only the first character counts: "C:" opens C. The check above keeps this index off an
        // empty string.
        auto open = kern::open_schijf((*vraag.letter)[0]);
        if (!open) return kern::toegang_melding(open.error());
        bron = std::move(*open);
    } else {
        if (!vraag.pad) return std::string("Geen kopie gekozen");
        t.kopie_pad.zet(*vraag.pad);
        auto open = kern::open_gekozen_kopie(*vraag.pad);
        if (!open) return fmt::format("Kan de kopie niet openen: {}", platform::fout_tekst(open.error()));
        bron = std::move(*open);
        deel_toegestaan = true;
    }
    // Narrowing takes both begin and lengte; with just one of them the whole source is scanned.
    if (deel_toegestaan && vraag.begin && vraag.lengte) bron = kern::bron_venster(bron, *vraag.begin, *vraag.lengte);
    // Stored after the narrowing, so the state holds the same window that is scanned, and before
    // the scan, so it is there while results arrive.
    t.scan_bron.zet(bron);
    if (auto fout = kern::doorzoek_bron(bron, {.diep = vraag.diep, .alleen_vrij = vraag.alleen_vrij, .ook_bestaand = vraag.ook_bestaand},
                                               *job.stop, melder))
        return fout;

    // Earlier versions come last, and only for a drive letter, with administrator rights, and when
    // the main scan neither failed nor was stopped.
    if (vraag.soort == "schijf" && vraag.versies && platform::is_beheerder() && !job.stop->load()) {
        char letter = (*vraag.letter)[0];
        std::string deel = platform::systeem_letter() == letter ? "Users" : "";
        uint64_t aantal = kern::vorige_versies(letter, deel, *job.stop, melder);
        stuur_gebeurtenis(*job.venster, "info", json{{"schaduwkopieen", aantal}});
    }
    return std::nullopt;
}

// Body of the scan thread. A failure only fills fout and falls through to the end, so the slot is
// still released and scan_klaar still sent; an early return would leave the program refusing new
// scans.
void scan_taak(std::shared_ptr<ScanJob> job) {
    kern::ScanMelder melder = [job](kern::Voortgang v, std::vector<kern::Vondst> partij) {
        meld_voortgang(*job->toestand, *job->venster, std::move(v), std::move(partij), job->laatst_gemeld);
    };
    std::optional<std::string> fout;
    const auto& vraag = job->vraag;
    if (vraag.soort == "map") {
        if (!vraag.pad) {
            fout = "Geen map gekozen";
        } else {
            auto telling = kern::doorzoek_map(*vraag.pad, *job->stop, melder);
            stuur_gebeurtenis(*job->venster, "info",
                              json{{"momentopnamen", telling.momentopnamen}, {"prullenbakken", telling.prullenbakken}});
            // Closes the folder scan. This report carries no results, so the 250 ms limit could
            // hold it back; the 1000 gets it through.
            melder(kern::Voortgang{"versies", 1000, 0, ""}, {});
        }
    } else if (vraag.soort == "prullenbak") {
        kern::lees_prullenbakken(melder);
    } else {
        fout = open_en_scan(*job, melder);
    }
    // Released before scan_klaar is sent, so a page that starts a new scan on that event does not
    // find the slot still taken.
    geef_slot_vrij(job->toestand->scan_bezig);
    auto aantal = job->toestand->vondsten.met([](const std::vector<kern::Vondst>& l) { return l.size(); });
    const Tijdstip nu = echte_klok();
    // A clock that was set back during the scan gives 0, not a negative duration. Otherwise whole
    // seconds, rounded down: 59.9 becomes 59.
    auto seconden = nu < job->start ? 0 : std::chrono::duration_cast<std::chrono::seconds>(nu - job->start).count();
    stuur_gebeurtenis(*job->venster, "scan_klaar",
                      json{{"aantal", aantal},
                           {"fout", fout ? json(*fout) : json(nullptr)},
                           {"gestopt", job->stop->load()},
                           {"seconden", seconden}});
}

}  // namespace

// Reports with results are stored and sent at once. Empty ones are dropped until more than 250 ms
// have passed since the last one sent (250 is held back, 251 goes out), unless promille is 1000.
// The caller keeps laatst_gemeld between calls.
void meld_voortgang(Toestand& toestand, Venster& venster, kern::Voortgang voortgang, std::vector<kern::Vondst> partij,
                    Tijdstip& laatst_gemeld, const Klokfunctie& klok) {
    const Tijdstip nu = klok();
    if (!partij.empty()) {
        toestand.vondsten.met([&](std::vector<kern::Vondst>& lijst) {
            // Size, numbering and append happen inside one met call, so the ids keep matching the
            // places. With 5 results in the list, a batch of 3 gets 6, 7 and 8; the first id is 1.
            auto id = static_cast<uint32_t>(lijst.size());
            for (auto& v : partij) v.id = ++id;
            kern::voeg_partij_toe(lijst, std::move(partij));
        });
    } else if (ms_sinds(laatst_gemeld, nu) <= 250 && voortgang.promille != 1000) {
        return;
    }
    laatst_gemeld = nu;
    // The count sent is the length of the list, whatever the engine had put in this member.
    voortgang.gevonden = static_cast<uint32_t>(
        toestand.vondsten.met([](const std::vector<kern::Vondst>& l) { return l.size(); }));
    stuur_gebeurtenis(venster, "voortgang", voortgang_json(voortgang));
}

// Returns null as soon as the thread is started; progress and outcome reach the page as events.
// The request is read before the slot is claimed, so a bad one does not keep the slot occupied.
Uitslag opdracht_start_scan(const Omgeving& omgeving, const Oproep& oproep) {
    auto vraag = Lezer(oproep).record("vraag", "ScanVraag", [](const RecordLezer& l) { return lees_scanvraag(l); });
    if (!vraag) return tl::unexpected(vraag.error());
    auto& t = *omgeving.toestand;
    // Must come before any change to the state: a second start would otherwise wipe the results of
    // the scan that is running.
    if (!claim_slot(t.scan_bezig)) return tl::unexpected(std::string("Er loopt al een scan."));
    ++t.scan_generatie;
    auto stop = nieuwe_stopvlag();
    // The state and the job share this flag, which is how opdracht_stop_scan reaches the thread.
    // Each scan gets its own, so a stop meant for an earlier scan does not touch this one.
    t.scan_stop.zet(stop);
    t.vondsten.neem();
    t.scan_bron.zet(std::nullopt);
    t.schijf_nr.zet(std::nullopt);
    t.kopie_pad.zet(std::nullopt);
    auto job = std::make_shared<ScanJob>();
    job->vraag = std::move(*vraag);
    job->toestand = omgeving.toestand;
    job->venster = omgeving.venster;
    job->stop = std::move(stop);
    start_draad([job] { scan_taak(job); });
    return json(nullptr);
}

Uitslag opdracht_stop_scan(const Omgeving& omgeving, const Oproep& oproep) {
    // "wat" narrows the stop to the scan or the task; absent, both stop.
    auto wat = Lezer(oproep).optioneel<std::string>("wat");
    if (!wat) return tl::unexpected(wat.error());
    auto& t = *omgeving.toestand;
    // Each test excludes just the other's name: "scan" sets the first flag only, "taak" the second
    // only, and an unknown value sets both, as when absent.
    if (!*wat || **wat != "taak") zet_stop(t.scan_stop);
    if (!*wat || **wat != "scan") zet_stop(t.taak_stop);
    return json(nullptr);
}

}  // namespace norvi
