#include "venster.hpp"

namespace norvi {

bool geldige_gebeurtenis(std::string_view naam) {
    if (naam.empty()) return false;
    for (char c : naam)
        if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
    return true;
}

void stuur_gebeurtenis(Venster& venster, std::string_view naam, const nlohmann::json& payload) {
    if (!geldige_gebeurtenis(naam)) return;
    venster.stuur(naam, payload);
}

}  // namespace norvi
