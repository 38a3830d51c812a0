// "verboden": the protected-path rules' answer for each path.
#include <fmt/format.h>

#include "kern/veilig.hpp"
#include "vormen.hpp"
#include "weergave.hpp"

namespace nvcli {

int verboden_vorm(const Argumenten& args) {
    for (size_t i = 2; i < args.size(); ++i) fmt::print("{} => {}\n", args[i], debug(kern::verboden_reden(args[i])));
    return 0;
}

}  // namespace nvcli
