/*
 * Builds the texts for refused command arguments: onverwacht names the value found, zet_om puts
 * that in a description, and argument_fout wraps it with the key and command.
 */
#include "lezers.hpp"

namespace norvi {

std::string argument_fout(std::string_view sleutel, std::string_view opdracht, std::string_view beschrijving) {
    return fmt::format("invalid args `{}` for command `{}`: {}", sleutel, opdracht, beschrijving);
}

std::string ontbrekende_sleutel(std::string_view opdracht, std::string_view sleutel) {
    return fmt::format("command {} missing required key {}", opdracht, sleutel);
}

std::string onverwacht(const nlohmann::json& waarde) {
    using T = nlohmann::json::value_t;
    switch (waarde.type()) {
        case T::null: return "null";
        case T::boolean: return fmt::format("boolean `{}`", waarde.get<bool>());
        case T::number_unsigned: return fmt::format("integer `{}`", waarde.get<uint64_t>());
        case T::number_integer: return fmt::format("integer `{}`", waarde.get<int64_t>());
        // dump writes 1.0 as `1.0`, so the text still shows why a whole-number field refused it.
        case T::number_float: return fmt::format("floating point `{}`", waarde.dump());
        // No backticks here: dump supplies the quotes and escapes.
        case T::string: return fmt::format("string {}", waarde.dump());
        case T::array: return "sequence";
        case T::object: return "map";
        default: return "a value";
    }
}

}  // namespace norvi
