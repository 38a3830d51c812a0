// The restore step of the scan form: every result below the target folder, with its folders.
#include <cstdio>

#include <fmt/format.h>

#include "kern/herstel.hpp"
#include "platform/schijfkaart.hpp"
#include "scan_vorm.hpp"
#include "weergave.hpp"

namespace nvcli {

void weiger_doel_op_bron(const std::string& bron_argument, const std::string& doelmap) {
    std::string bron_pad = bron_argument;
    if (bron_argument.size() == 2 && bron_argument[1] == ':') {
        auto station = platform::station(bron_argument[0]);
        if (!station) return;
        bron_pad = station->apparaat;
    }
    if (kern::doel_op_bron(bron_pad, doelmap))
        fataal(fmt::format("herstelmap {} ligt op de bron die wordt doorzocht ({}); kies een map op een andere schijf",
                           doelmap, bron_pad));
}

void herstel_stap(const kern::Bron& bron, const std::string& doelmap, const std::vector<kern::Vondst>& lijst) {
    kern::herstel_alle(
        bron, lijst, doelmap, true, kern::HERSTEL_SCHRIJVERS, [](size_t) { return true; },
        [&](size_t i, const kern::HerstelUitslag& telling) {
            // Names and messages come from the disk: printed as the listing prints them.
            if (telling)
                fmt::print("OK {} ({} bytes, slecht {}, nul {})\n", veilig_veld(telling->pad), telling->bytes,
                           telling->slecht, telling->nul ? "true" : "false");
            else
                fmt::print("FOUT {}: {}\n", veilig_veld(lijst[i].naam), veilig_veld(telling.error()));
            std::fflush(stdout);
        });
}

}  // namespace nvcli
