// The wipe step of the scan form: the remnants of the results whose name contains the text, wiped
// with 3 passes inside the image copy named by argument 1 exactly as typed.
#include <cstdio>

#include <fmt/format.h>

#include "kern/wis.hpp"
#include "scan_vorm.hpp"
#include "weergave_wis.hpp"

namespace nvcli {

int wis_stap(const Argumenten& args, const std::string& tekst, const std::vector<kern::Vondst>& lijst) {
    std::vector<kern::Vondst> gekozen;
    for (const auto& v : lijst)
        if (v.naam.find(tekst) != std::string::npos) gekozen.push_back(kern::kloon_vondst(v));
    auto uitkomst = kern::wis_in_kopie(args[1], gekozen, 3);
    fmt::print("wis {} items: {}\n", gekozen.size(), debug(uitkomst));
    std::fflush(stdout);
    return 0;
}

}  // namespace nvcli
