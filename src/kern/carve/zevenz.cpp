// 7z: a 32-byte signature header says where the closing header lies and how long it is.
#include "kern/carve/documenten.hpp"
#include "kern/carve/herkenners.hpp"

namespace kern {

std::optional<Treffer> zevenzip_lengte(Leesvenster& venster) {
    constexpr uint64_t HOOGSTE = 17179869152ULL;  // 16 GiB less the signature header
    auto kop = lees_venster(venster, 0, 32);
    if (!kop) return std::nullopt;
    // Offset plus size of the next header: a sum that wraps is no archive.
    auto rest = som(lees_u64_le(*kop, 12), lees_u64_le(*kop, 20));
    if (!rest || *rest == 0 || *rest > HOOGSTE) return std::nullopt;
    return Treffer{"7z", 32 + *rest};
}

namespace {
bool zevenzip_handtekening(Bytes probe) { return begint_met(probe, std::string_view("7z\xBC\xAF\x27\x1C\x00", 7)); }
}  // namespace

const Herkenner zevenzip_herkenner{"7z", "7", zevenzip_handtekening, zevenzip_lengte, "7z"};

}  // namespace kern
