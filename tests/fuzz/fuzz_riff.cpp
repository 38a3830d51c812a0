// The RIFF length rule over arbitrary bytes.
#include "kern/carve/media.hpp"
#include "regel_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel(kern::riff_lengte, data, n); }
