// The Windows bitmap reader with its RLE rows: any bytes, no crash, no unbounded allocation.
#include <cstddef>
#include <cstdint>

#include "kern/beeld.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto bmp = kern::bmp_lezen(kern::Bytes(data, size))) {
        const auto& b = bmp->beeld;
        if (b.pixels.size() != static_cast<size_t>(b.breedte) * b.hoogte * 3) __builtin_trap();
        if (b.breedte > 3200 || b.hoogte > 3200) __builtin_trap();
    }
    return 0;
}
