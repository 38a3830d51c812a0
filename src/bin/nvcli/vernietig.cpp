// "vernietig": destroy the paths with the chosen passes and print the report as JSON.
#include <cstdint>
#include <cstdio>

#include <fmt/format.h>

#include "kern/veilig.hpp"
#include "vormen.hpp"
#include "weergave.hpp"
#include "weergave_wis.hpp"

namespace nvcli {

int vernietig_vorm(const Argumenten& args) {
    uint32_t passen = static_cast<uint32_t>(lees_getal(args[2], UINT32_MAX).value_or(1));
    std::vector<std::string> paden(args.begin() + 3, args.end());
    // The names inside a folder come from the disk: escaped as in the listing, so that none drives the
    // terminal.
    auto verslag = kern::vernietig_lijst(paden, passen, [](const std::string& pad) {
        fmt::print(stderr, "… {}\n", veilig_veld(pad));
        std::fflush(stderr);
    });
    fmt::print("{}\n", mooie_json(verslag));
    return 0;
}

}  // namespace nvcli
