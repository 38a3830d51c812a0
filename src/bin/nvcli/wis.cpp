// The wipe step of the scan form. Its owner replaces this placeholder with the remnant wipe.
#include <fmt/format.h>

#include "scan_vorm.hpp"

namespace nvcli {

int wis_stap(const Argumenten&, const std::string&, const std::vector<kern::Vondst>&) {
    fataal("het wissen van resten is in deze bouw nog niet aanwezig");
}

}  // namespace nvcli
