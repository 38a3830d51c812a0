// The embedded-JPEG search of RAW files: a span inside the data that starts FF D8 FF and ends FF D9.
#include <cstddef>
#include <cstdint>

#include "kern/beeld.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kern::Bytes bytes(data, size);
    if (auto jpeg = kern::grootste_jpeg(bytes)) {
        if (jpeg->size() < 4 || jpeg->data() < data || jpeg->data() + jpeg->size() > data + size) __builtin_trap();
        if ((*jpeg)[0] != 0xFF || (*jpeg)[1] != 0xD8 || (*jpeg)[2] != 0xFF || jpeg->back() != 0xD9) __builtin_trap();
    }
    return 0;
}
