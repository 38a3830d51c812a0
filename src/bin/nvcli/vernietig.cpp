#include "vormen.hpp"

namespace nvcli {

int vernietig_vorm(const Argumenten&) { fataal("de vorm \"vernietig\" is in deze versie nog niet gebouwd"); }

}  // namespace nvcli
