// The MP3 length rule over arbitrary bytes.
#include "kern/carve/media.hpp"
#include "regel_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel(kern::mp3_lengte, data, n); }
