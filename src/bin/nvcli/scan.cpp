// The scan form: open the source, list its partitions, scan the chosen one, list what was found and,
// on request, restore it.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iterator>

#include <fmt/format.h>

#include "kern/bron.hpp"
#include "kern/partities.hpp"
#include "kern/scan.hpp"
#include "scan_vorm.hpp"
#include "vormen.hpp"
#include "weergave.hpp"

namespace nvcli {

namespace {

bool is_schijf(const std::string& argument) { return argument.size() == 2 && argument[1] == ':'; }

kern::Bron open_bron(const std::string& argument) {
    // Exactly two bytes with ":" second is a drive letter; anything else is an image copy.
    auto bron = is_schijf(argument) ? kern::open_schijf(argument[0]) : kern::open_kopie(argument);
    if (!bron) fataal("open: " + platform::fout_tekst(bron.error()));
    return std::move(*bron);
}

// The first argument equal to the word, searched from index 0; its index.
std::optional<size_t> zoek_woord(const Argumenten& args, std::string_view woord) {
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == woord) return i;
    return std::nullopt;
}

bool heeft_woord(const Argumenten& args, std::string_view woord) { return zoek_woord(args, woord).has_value(); }

// The value after a step word; a step word as the last argument is fatal.
std::optional<std::string> stap_waarde(const Argumenten& args, std::string_view woord) {
    auto i = zoek_woord(args, woord);
    if (!i) return std::nullopt;
    if (*i + 1 >= args.size()) fataal(fmt::format("na \"{}\" ontbreekt de waarde", woord));
    return args[*i + 1];
}

}  // namespace

const kern::Partitie& kies_partitie(const std::vector<kern::Partitie>& partities) {
    auto gekozen = std::find_if(partities.begin(), partities.end(),
                                [](const kern::Partitie& p) { return p.bestandssysteem != "?"; });
    return gekozen != partities.end() ? *gekozen : partities.front();
}

void druk_voortgang(std::vector<kern::Vondst>& lijst, kern::Voortgang voortgang, std::vector<kern::Vondst> partij) {
    if (!partij.empty() || voortgang.promille == 1000) {
        fmt::print(stderr, "[{}] {} \u2030 gevonden {} {}\n", voortgang.fase, voortgang.promille, voortgang.gevonden,
                   voortgang.tekst);
        std::fflush(stderr);
    }
    kern::voeg_partij_toe(lijst, std::move(partij));
}

namespace {

// A number right-aligned in `breedte` columns, as "{:>N}" gives it; by hand because a scan lists tens
// of thousands of lines, and the general formatter costs more than the rest of a line together.
void voeg_getal_toe(std::string& uit, uint64_t getal, size_t breedte) {
    char cijfers[20];
    const auto [eind, fout] = std::to_chars(std::begin(cijfers), std::end(cijfers), getal);
    const auto lengte = static_cast<size_t>(eind - cijfers);
    if (lengte < breedte) uit.append(breedte - lengte, ' ');
    uit.append(cijfers, lengte);
}

}  // namespace

void voeg_lijst_regel_toe(std::string& uit, const kern::Vondst& v) {
    voeg_getal_toe(uit, v.id, 4);
    uit += ' ';
    uit += kern::naam_van(v.herkomst);
    uit += ' ';
    uit += kern::naam_van(v.staat);
    uit += ' ';
    voeg_getal_toe(uit, v.intact, 3);
    uit += "% ";
    voeg_getal_toe(uit, v.grootte, 10);
    uit += ' ';
    voeg_veilig_veld_toe(uit, v.map);
    uit += '\\';
    voeg_veilig_veld_toe(uit, v.naam);
    uit += ' ';
    voeg_veilig_veld_toe(uit, v.opm);
}

std::string lijst_regel(const kern::Vondst& v) {
    std::string uit;
    voeg_lijst_regel_toe(uit, v);
    return uit;
}

int scan_vorm(const Argumenten& args) {
    kern::Bron bron = open_bron(args[1]);
    auto partities = kern::lees_partities(bron);
    fmt::print("partities: {}\n", debug(partities));
    std::fflush(stdout);
    if (partities.empty()) fataal("geen eerste partitie: de partitielijst is leeg");
    const kern::Partitie& partitie = kies_partitie(partities);
    kern::Bron partitiebron = kern::bron_venster(bron, partitie.begin, partitie.lengte);

    const bool diep = heeft_woord(args, "diep");
    const bool alleen_vrij = heeft_woord(args, "vrij");
    // Step values are taken before the scan, so a step word without its value stops the run before
    // anything is scanned or written.
    auto wis_tekst = stap_waarde(args, "wis");
    auto doelmap = wis_tekst ? std::nullopt : stap_waarde(args, "herstel");
    if (doelmap) weiger_doel_op_bron(args[1], *doelmap);

    std::vector<kern::Vondst> lijst;
    std::atomic<bool> stop{false};
    auto begin = std::chrono::steady_clock::now();
    auto melding = kern::doorzoek_bron(partitiebron, {.diep = diep, .alleen_vrij = alleen_vrij}, stop,
                                       [&lijst](kern::Voortgang v, std::vector<kern::Vondst> partij) {
                                           druk_voortgang(lijst, std::move(v), std::move(partij));
                                       });
    if (melding) fataal(*melding);
    fmt::print(stderr, "tijd: {}\n", duur_tekst(std::chrono::steady_clock::now() - begin));
    std::fflush(stderr);

    // The list is made in one buffer and written at once; its room is taken first, as growing a buffer
    // of megabytes step by step cost more than making the lines.
    size_t ruimte = 0;
    for (const kern::Vondst& v : lijst) ruimte += 48 + v.map.size() + v.naam.size() + v.opm.size();
    std::string uitvoer;
    uitvoer.reserve(ruimte);
    for (const kern::Vondst& v : lijst) {
        voeg_lijst_regel_toe(uitvoer, v);
        uitvoer += '\n';
    }
    std::fwrite(uitvoer.data(), 1, uitvoer.size(), stdout);
    std::fflush(stdout);

    if (wis_tekst) return wis_stap(args, *wis_tekst, lijst);
    if (doelmap) herstel_stap(partitiebron, *doelmap, lijst);
    return 0;
}

}  // namespace nvcli
