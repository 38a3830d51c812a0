// The scan form: open the source, list its partitions, scan the chosen one.
#include <cstdio>

#include <fmt/format.h>

#include "kern/bron.hpp"
#include "kern/partities.hpp"
#include "vormen.hpp"
#include "weergave.hpp"

namespace nvcli {

namespace {

kern::Bron open_bron(const std::string& argument) {
    // Exactly two bytes with ":" second is a drive letter; anything else is an image copy.
    auto bron = argument.size() == 2 && argument[1] == ':' ? kern::open_schijf(argument[0]) : kern::open_kopie(argument);
    if (!bron) fataal("open: " + platform::fout_tekst(bron.error()));
    return std::move(*bron);
}

}  // namespace

int scan_vorm(const Argumenten& args) {
    kern::Bron bron = open_bron(args[1]);
    auto partities = kern::lees_partities(bron);
    fmt::print("partities: {}\n", debug(partities));
    std::fflush(stdout);
    if (partities.empty()) fataal("geen eerste partitie: de partitielijst is leeg");
    return 0;
}

}  // namespace nvcli
