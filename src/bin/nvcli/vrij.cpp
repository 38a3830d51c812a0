#include "vormen.hpp"

namespace nvcli {

int vrij_vorm(const Argumenten&) { fataal("de vorm \"vrij\" is in deze versie nog niet gebouwd"); }

}  // namespace nvcli
