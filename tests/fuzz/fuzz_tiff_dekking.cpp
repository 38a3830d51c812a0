// The tiff length rule with and without a bound on the lengths the caller takes: bounded, it gives
// the same file whenever that file fits, and nothing else when it does not.
#include <memory>
#include <vector>

#include "kern/carve/herkenners.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t n) {
    if (n == 0) return 0;
    // The last byte chooses the bound, from nothing to about twice the bytes there are.
    const uint64_t dekking = static_cast<uint64_t>(data[n - 1]) * n / 128;
    std::vector<uint8_t> bytes(data, data + n);
    kern::Bron bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(bytes)), n, "fuzz");
    auto vrij = kern::venster_op(bron, 0);
    auto begrensd = kern::venster_op(bron, 0);
    begrensd.dekking = dekking;
    const auto zonder = kern::tiff_lengte(vrij);
    const auto met = kern::tiff_lengte(begrensd);
    if (zonder && zonder->lengte <= dekking ? met != zonder : met.has_value()) __builtin_trap();
    return 0;
}
