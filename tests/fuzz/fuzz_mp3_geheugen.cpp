// The MP3 length rule at many hits of one input, with and without the run's memory.
#include "geheugen_fuzz.hpp"
#include "kern/carve/media.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel_met_geheugen(kern::mp3_lengte, data, n); }
