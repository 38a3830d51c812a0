// The psd length rule over arbitrary bytes.
#include "regel_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) { return fuzz_regel(kern::psd_lengte, data, n); }
