// The pdf length rule over arbitrary bytes.
#include "kern/carve/documenten.hpp"
#include "regel_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel(kern::pdf_lengte, data, n); }
