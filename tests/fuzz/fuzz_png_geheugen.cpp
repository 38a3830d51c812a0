// The PNG length rule at many hits of one input, with and without the run's memory.
#include "geheugen_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel_met_geheugen(kern::png_lengte, data, n); }
