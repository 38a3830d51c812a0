// The gif length rule over arbitrary bytes.
#include "regel_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel(kern::gif_lengte, data, n); }
