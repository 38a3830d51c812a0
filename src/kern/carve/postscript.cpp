// PostScript: ends like a PDF after its last "%%EOF" line; "EPSF" on the first line makes it an EPS.
#include <algorithm>

#include "kern/carve/documenten.hpp"
#include "kern/carve/herkenners.hpp"
#include "kern/carve/tekstzoeken.hpp"

namespace kern {

std::optional<Treffer> ps_lengte(Leesvenster& venster) {
    constexpr uint64_t PS_MAXIMUM = 1073741824ULL;
    auto kop = lees_venster(venster, 0, 64);
    if (!kop) return std::nullopt;
    auto regeleinde = std::find_if(kop->begin(), kop->end(), [](uint8_t b) { return b == 0x0D || b == 0x0A; });
    Bytes eerste_regel = kop->first(static_cast<size_t>(regeleinde - kop->begin()));
    std::string woord = bevat(eerste_regel, "EPSF") ? "eps" : "ps";
    auto einde = zoek_eof_einde(venster, PS_MAXIMUM);
    if (!einde) return std::nullopt;
    return Treffer{woord, *einde};
}

namespace {
bool postscript_handtekening(Bytes probe) { return begint_met(probe, "%!PS-Adobe"); }
}  // namespace

const Herkenner postscript_herkenner{"PostScript", "%", postscript_handtekening, ps_lengte, "%!"};

}  // namespace kern
