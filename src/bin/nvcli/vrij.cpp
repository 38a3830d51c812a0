// "vrij": the free-space wipe of a drive, with the fill capped at the given number of MiB.
#include <atomic>
#include <chrono>
#include <cstdio>

#include <fmt/format.h>

#include "kern/wis.hpp"
#include "platform/onderbreking.hpp"
#include "vormen.hpp"
#include "weergave.hpp"
#include "weergave_wis.hpp"

namespace nvcli {

namespace {

uint64_t getal_of_fataal(const std::string& tekst, uint64_t grootste, const char* wat) {
    auto getal = lees_getal(tekst, grootste);
    if (!getal) {
        std::string oorzaak = tekst.empty() ? "leeg" : "geen getal of te groot";
        fataal(fmt::format("{} {}: {}", wat, debug_tekst(tekst), oorzaak));
    }
    return *getal;
}

}  // namespace

int vrij_vorm(const Argumenten& args) {
    if (args[2].empty()) fataal("geen stationsletter: het argument na \"vrij\" is leeg");
    char letter = args[2][0];
    uint32_t passen = static_cast<uint32_t>(getal_of_fataal(args[3], UINT32_MAX, "aantal passen"));
    uint64_t mb = getal_of_fataal(args[4], UINT64_MAX, "aantal MB");
    // In bytes; a count whose bytes do not fit in 64 bits is no limit at all, never a small one.
    uint64_t limiet = mb > (UINT64_MAX >> 20) ? UINT64_MAX : mb << 20;
    // Ctrl-C or SIGTERM stops the wipe at its next check point, which removes the filler files.
    static std::atomic<bool> stop{false};
    platform::stop_bij_onderbreking(stop);
    auto begin = std::chrono::steady_clock::now();
    auto uitkomst = kern::vrije_ruimte_wissen(
        letter, passen, limiet, stop,
        [](kern::VrijVoortgang v) {
            fmt::print(stderr, "{}\n", debug(v));
            std::fflush(stderr);
        },
        kern::KLEIN_MAX_CONSOLE);
    auto duur = std::chrono::steady_clock::now() - begin;
    fmt::print("{} in {}\n", debug(uitkomst), duur_tekst(std::chrono::duration_cast<std::chrono::nanoseconds>(duur)));
    return 0;
}

}  // namespace nvcli
