// The PDF length rule at many hits of one input, with and without the run's memory.
#include "geheugen_fuzz.hpp"
#include "kern/carve/documenten.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel_met_geheugen(kern::pdf_lengte, data, n); }
