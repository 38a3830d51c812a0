// The Photoshop composite reader with its PackBits rows: any bytes, no crash, no unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kern/beeld.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kern::Bytes bytes(data, size);
    if (auto beeld = kern::psd_samengesteld(bytes)) {
        if (beeld->pixels.size() != static_cast<size_t>(beeld->breedte) * beeld->hoogte * 3) __builtin_trap();
        if (beeld->breedte > 1600 || beeld->hoogte > 1600) __builtin_trap();
    }
    // The row unpacker alone, into a row as long as the first byte says.
    if (size > 0) {
        std::vector<uint8_t> rij(data[0] * 4u);
        kern::packbits_uitpakken(bytes.subspan(1), rij);
    }
    return 0;
}
