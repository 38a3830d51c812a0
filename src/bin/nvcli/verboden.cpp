#include "vormen.hpp"

namespace nvcli {

int verboden_vorm(const Argumenten&) { fataal("de vorm \"verboden\" is in deze versie nog niet gebouwd"); }

}  // namespace nvcli
