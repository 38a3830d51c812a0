#include "vormen.hpp"

namespace nvcli {

int toon_vorm(const Argumenten&) { fataal("de vorm \"toon\" is in deze versie nog niet gebouwd"); }

}  // namespace nvcli
