// The jpeg length rule over arbitrary bytes.
#include "regel_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel(kern::jpg_lengte, data, n); }
