// The ZIP length rule at many hits of one input, with and without the run's memory. The run's index
// serves hits at block starts only, so the hits are 512 bytes apart.
#include "geheugen_fuzz.hpp"
#include "kern/carve/documenten.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel_met_geheugen(kern::zip_lengte, data, n, 512); }
