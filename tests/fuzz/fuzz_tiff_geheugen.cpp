// The TIFF length rule at many hits of one input, with and without what the run remembers of the
// value lists earlier hits read.
#include "geheugen_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel_met_geheugen(kern::tiff_lengte, data, n); }
