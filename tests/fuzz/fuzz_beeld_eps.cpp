// The binary EPS preview: its slice always lies inside the data.
#include <cstddef>
#include <cstdint>

#include "kern/beeld.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kern::Bytes bytes(data, size);
    if (auto tiff = kern::eps_voorbeeld(bytes)) {
        if (tiff->empty() || tiff->data() < data || tiff->data() + tiff->size() > data + size) __builtin_trap();
    }
    return 0;
}
