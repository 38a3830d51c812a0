/*
 * Runs jobs on detached threads, asks them to stop when the program closes, and turns their
 * findings, progress and reports into copies or JSON for use elsewhere. The threads cannot be
 * joined, so shutdown works through the shared Toestand: it sets the stop flags and then watches
 * the busy flags for a limited time. Stop slots and findings are reached only through met. A job
 * must check its stop flag itself, as nothing here interrupts it.
 */
#include "taken.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <new>
#include <thread>

namespace norvi {

// The thread is detached and may outlive the caller, so whatever body captures by reference must
// live at least as long. Only bad_alloc is caught; any other exception that leaves body terminates
// the program.
void start_draad(std::function<void()> body) {
    // A job that runs out of memory stops the program as a failure of its own does: one line on
    // standard error and exit code 101, not an abort.
    auto bewaakt = [body = std::move(body)] {
        try {
            body();
        } catch (const std::bad_alloc&) {
            std::fputs("NorviSalv: onvoldoende geheugen\n", stderr);
            std::fflush(stderr);
            // Ends the process at once, without destructors or exit handlers that could disturb
            // threads still running.
            std::_Exit(101);
        }
    };
    try {
        std::thread(std::move(bewaakt)).detach();
    } catch (const std::system_error& fout) {
        std::fprintf(stderr, "kan geen draad starten: %s\n", fout.what());
        std::abort();
    }
}

uint64_t ms_sinds(Tijdstip sinds, Tijdstip nu) {
    // A negative difference would wrap in the unsigned result: -5 ms would become
    // 18446744073709551611. Otherwise fractions are cut off, so 1.9 ms gives 1.
    if (nu < sinds) return 0;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(nu - sinds).count());
}

void zet_stop(Bewaakt<std::optional<StopVlag>>& slot) {
    slot.met([](std::optional<StopVlag>& vlag) {
        // The slot may be empty or hold an empty pointer; in both cases there is nothing to stop.
        if (vlag && *vlag) (*vlag)->store(true);
    });
}

void stop_taken_bij_afsluiten(Toestand& toestand, std::chrono::milliseconds hoogstens) {
    // Both flags are set before the waiting starts, so the two jobs wind down side by side within
    // one shared time limit.
    zet_stop(toestand.scan_stop);
    zet_stop(toestand.taak_stop);
    auto einde = std::chrono::steady_clock::now() + hoogstens;
    // Checks every 20 ms and gives up at the limit, so a job may still be running on return; the
    // caller is not told which it was.
    while ((toestand.taak_bezig.load() || toestand.scan_bezig.load()) && std::chrono::steady_clock::now() < einde)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

std::vector<kern::Vondst> kies_vondsten(Toestand& toestand, const std::vector<uint32_t>& ids) {
    // The set drops duplicates and the result follows the order of the findings, not of ids: ids
    // 7, 3, 7 against findings 3, 5, 7 give 3, 7. Unknown ids are ignored. The copies are made
    // inside met, so they can be used after it returns.
    std::set<uint32_t> gekozen(ids.begin(), ids.end());
    return toestand.vondsten.met([&](const std::vector<kern::Vondst>& lijst) {
        std::vector<kern::Vondst> uit;
        for (const auto& v : lijst)
            if (gekozen.count(v.id)) uit.push_back(kern::kloon_vondst(v));
        return uit;
    });
}

nlohmann::json wis_verslag_json(const kern::WisVerslag& v) {
    nlohmann::json overgeslagen = nlohmann::json::array();
    // Each skipped item becomes a two-element array, naam first and reden second, so a reader goes
    // by position.
    for (const auto& [naam, reden] : v.overgeslagen) overgeslagen.push_back(nlohmann::json::array({naam, reden}));
    return nlohmann::json{{"gewist", v.gewist},
                          {"bytes", v.bytes},
                          {"overgeslagen", overgeslagen},
                          {"bezet_overgeslagen", v.bezet_overgeslagen},
                          {"gewiste_ids", v.gewiste_ids},
                          {"gecontroleerd", v.gecontroleerd}};
}

// Copies the four fields as they stand; promille is not clamped here.
nlohmann::json voortgang_json(const kern::Voortgang& v) {
    return nlohmann::json{{"fase", v.fase}, {"promille", v.promille}, {"gevonden", v.gevonden}, {"tekst", v.tekst}};
}

}  // namespace norvi
