#pragma once
// A length rule that keeps run-wide memory (the end searches of PDF and ZIP, the walks of ISO media,
// MP3, JPEG, GIF and PNG, TIFF's value lists), run at many hits of one input in the walk's order: with the
// memory it must answer exactly what it answers from scratch.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kern/carve/herkenners.hpp"

inline int fuzz_regel_met_geheugen(std::optional<kern::Treffer> (*regel)(kern::Leesvenster&), const uint8_t* data,
                                   size_t n, uint64_t stap = 16) {
    n = std::min<size_t>(n, 1 << 16);  // many hits over a small input keep the runs quick
    std::vector<uint8_t> bytes(data, data + n);
    kern::Bron bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(bytes)), n, "fuzz");
    kern::ZoekGeheugen geheugen;
    // Hits every `stap` bytes, at most 256 of them, as a walk with small blocks would make them.
    for (uint64_t h = 0; h < n && h < stap * 256; h += stap) {
        auto met = kern::venster_op(bron, h, &geheugen);
        auto zonder = kern::venster_op(bron, h, nullptr);
        if (regel(met) != regel(zonder)) __builtin_trap();
    }
    return 0;
}
