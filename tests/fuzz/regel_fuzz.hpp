#pragma once
// One length rule of the deep scan over arbitrary bytes, as if they were a hit at a block start.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kern/carve/herkenners.hpp"

inline int fuzz_regel(std::optional<kern::Treffer> (*regel)(kern::Leesvenster&), const uint8_t* data, size_t n) {
    std::vector<uint8_t> bytes(data, data + n);
    kern::Bron bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(bytes)), n, "fuzz");
    kern::ZoekGeheugen geheugen;
    auto venster = kern::venster_op(bron, 0, &geheugen);
    auto treffer = regel(venster);
    // A result always has a length and a type word of 2 to 4 characters.
    if (treffer && (treffer->lengte == 0 || treffer->woord.size() < 2 || treffer->woord.size() > 4)) __builtin_trap();
    return 0;
}
