// The scan job's own cost: a quick scan of the large volume through start_scan (the dispatcher, the
// job thread, the result list and the events, into a window that turns every event into its JSON
// text as the real shell does) against the engine's doorzoek_bron called directly on the same
// image, keeping its results in a plain list. Prints both times, their ratio and the events per
// second the page would receive. Warm page cache, best of nine, the two runs taken in turn.
//
//   bench_scan_opdracht [volume.img]
// Without an argument the volume of bench/bouw_groot_ntfs.sh ($NORVI_CACHE or
// $HOME/.cache/norvisalv/groot-ntfs.img; build it with bash bench/bouw_groot_ntfs.sh).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "kern/bron.hpp"
#include "kern/scan.hpp"
#include "oproep.hpp"
#include "toestand.hpp"
#include "venster.hpp"
#include "verdeler.hpp"
#include "werkers.hpp"

namespace {

using Klok = std::chrono::steady_clock;

// Records what the page would get: the events, each as the text the shell sends.
struct OpnameVenster : norvi::Venster {
    std::mutex slot;
    std::condition_variable klaar_cv;
    bool klaar = false;
    uint64_t gebeurtenissen = 0, voortgang = 0, bytes = 0;
    nlohmann::json einde;

    void stuur(std::string_view naam, const nlohmann::json& payload) override {
        std::string tekst = payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        std::lock_guard s(slot);
        ++gebeurtenissen;
        bytes += tekst.size();
        if (naam == "voortgang") ++voortgang;
        if (naam == "scan_klaar") {
            einde = payload;
            klaar = true;
            klaar_cv.notify_all();
        }
    }
    bool beeindig(int) override { return true; }
    bool zet_titel(const std::string&) override { return true; }
    void herstel_en_focus() override {}
};

struct Meting {
    double ms = 1e300;
    uint64_t gebeurtenissen = 0, voortgang = 0, bytes = 0, gevonden = 0;
};

double sinds_ms(Klok::time_point begin) { return std::chrono::duration<double, std::milli>(Klok::now() - begin).count(); }

// One scan through the command, as the page starts it, until "scan_klaar" arrives.
Meting via_start_scan(const std::string& beeld) {
    auto venster = std::make_shared<OpnameVenster>();
    norvi::Werkers werkers(2);
    norvi::Omgeving omgeving;
    omgeving.toestand = std::make_shared<norvi::Toestand>();
    omgeving.venster = venster;
    omgeving.argumenten = {"bench_scan_opdracht"};
    omgeving.werkers = &werkers;
    nlohmann::json vraag = {{"soort", "kopie"}, {"letter", nullptr}, {"pad", beeld},       {"begin", nullptr},
                            {"lengte", nullptr}, {"nr", nullptr},     {"diep", false},      {"alleen_vrij", true},
                            {"ook_bestaand", false}, {"versies", false}};
    auto args = norvi::lees_argumenten(nlohmann::json{{"vraag", vraag}}.dump());
    if (!args) {
        fmt::print(stderr, "argumenten: {}\n", args.error());
        std::exit(1);
    }
    std::string antwoord_fout;
    auto begin = Klok::now();
    norvi::verwerk_oproep(omgeving, norvi::Oproep{"start_scan", *args, [&](norvi::Uitslag u) {
                                                      if (!u) antwoord_fout = u.error();
                                                  }});
    if (!antwoord_fout.empty()) {
        fmt::print(stderr, "start_scan: {}\n", antwoord_fout);
        std::exit(1);
    }
    std::unique_lock s(venster->slot);
    venster->klaar_cv.wait(s, [&] { return venster->klaar; });
    Meting m;
    m.ms = sinds_ms(begin);
    if (!venster->einde["fout"].is_null()) {
        fmt::print(stderr, "scan_klaar meldt: {}\n", venster->einde.dump());
        std::exit(1);
    }
    m.gebeurtenissen = venster->gebeurtenissen;
    m.voortgang = venster->voortgang;
    m.bytes = venster->bytes;
    m.gevonden = venster->einde["aantal"].get<uint64_t>();
    return m;
}

// The same scan with the engine alone: open the copy, doorzoek_bron, results kept in a list.
Meting direct(const std::string& beeld) {
    auto begin = Klok::now();
    auto bron = kern::open_kopie(beeld);
    if (!bron) {
        fmt::print(stderr, "{} niet te openen\n", beeld);
        std::exit(1);
    }
    std::vector<kern::Vondst> lijst;
    std::atomic<bool> stop{false};
    kern::ScanMelder melder = [&](kern::Voortgang, std::vector<kern::Vondst> partij) {
        for (auto& v : partij) lijst.push_back(std::move(v));
    };
    if (auto fout = kern::doorzoek_bron(*bron, {.alleen_vrij = true}, stop, melder)) {
        fmt::print(stderr, "doorzoek_bron: {}\n", *fout);
        std::exit(1);
    }
    Meting m;
    m.ms = sinds_ms(begin);
    m.gevonden = lijst.size();
    return m;
}

// The same on a thread of its own, as the job runs: shows what the thread itself costs.
Meting direct_op_draad(const std::string& beeld) {
    Meting m;
    std::thread([&] { m = direct(beeld); }).join();
    return m;
}

}  // namespace

int main(int argc, char** argv) {
    std::string beeld;
    if (argc > 1) {
        beeld = argv[1];
    } else {
        const char* cache = std::getenv("NORVI_CACHE");
        const char* thuis = std::getenv("HOME");
        beeld = cache ? std::string(cache) + "/groot-ntfs.img"
                      : std::string(thuis ? thuis : ".") + "/.cache/norvisalv/groot-ntfs.img";
    }
    if (!std::filesystem::is_regular_file(beeld)) {
        fmt::print(stderr, "{} ontbreekt: maak het met bash bench/bouw_groot_ntfs.sh\n", beeld);
        return 1;
    }
    direct(beeld);  // warms the page cache
    Meting via, los, draad;
    for (int i = 0; i < 9; ++i) {
        auto a = via_start_scan(beeld);
        auto b = direct(beeld);
        auto c = direct_op_draad(beeld);
        if (a.ms < via.ms) via = a;
        if (b.ms < los.ms) los = b;
        if (c.ms < draad.ms) draad = c;
    }
    if (via.gevonden != los.gevonden) {
        fmt::print(stderr, "start_scan vond {}, doorzoek_bron {}\n", via.gevonden, los.gevonden);
        return 1;
    }
    fmt::print("beeld: {} ({} resultaten)\n", beeld, los.gevonden);
    fmt::print("doorzoek_bron direct:   {:8.1f} ms\n", los.ms);
    fmt::print("direct, eigen draad:    {:8.1f} ms\n", draad.ms);
    fmt::print("via start_scan:         {:8.1f} ms   ({} gebeurtenissen, waarvan {} voortgang, {} bytes JSON)\n", via.ms,
               via.gebeurtenissen, via.voortgang, via.bytes);
    fmt::print("verhouding:             {:8.3f}x (doel: hoogstens 1.1x)\n", via.ms / los.ms);
    fmt::print("gebeurtenissen per s:   {:8.1f}\n", via.gebeurtenissen / (via.ms / 1000.0));
    return 0;
}
