// The recycle bin's "$I" index files, versions 1 and 2.
#include <cstddef>
#include <cstdint>

#include "kern/prullenbak.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (auto index = kern::lees_index(kern::Bytes(data, size))) {
        // At most 32,768 UTF-16 units, each at most 3 bytes of UTF-8.
        if (index->pad.size() > 3 * 65536 / 2 + 3 * 260) __builtin_trap();
    }
    return 0;
}
