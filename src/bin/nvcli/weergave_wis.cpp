#include "weergave_wis.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "kern/tekst.hpp"
#include "weergave.hpp"

namespace nvcli {

std::string debug(const kern::WisVerslag& v) {
    std::string ids = "[";
    for (size_t i = 0; i < v.gewiste_ids.size(); ++i) ids += (i ? ", " : "") + std::to_string(v.gewiste_ids[i]);
    ids += "]";
    return fmt::format("WisVerslag {{ gewist: {}, bytes: {}, overgeslagen: {}, bezet_overgeslagen: {}, gewiste_ids: {}, "
                       "gecontroleerd: {} }}",
                       v.gewist, v.bytes, debug(v.overgeslagen), v.bezet_overgeslagen, ids, v.gecontroleerd);
}

std::string debug(const kern::VrijVoortgang& v) {
    return fmt::format("VrijVoortgang {{ pas: {}, passen: {}, fase: {}, bytes: {}, totaal: {} }}", v.pas, v.passen,
                       debug_tekst(v.fase), v.bytes, v.totaal);
}

std::string debug(const kern::VrijVerslag& v) {
    return fmt::format("VrijVerslag {{ bytes: {}, bestanden: {}, klein: {}, passen: {}, gecontroleerd: {}, gestopt: {} }}",
                       v.bytes, v.bestanden, v.klein, v.passen, v.gecontroleerd, v.gestopt);
}

std::string debug(const tl::expected<kern::WisVerslag, std::string>& uitkomst) {
    return uitkomst ? "Ok(" + debug(*uitkomst) + ")" : "Err(" + debug_tekst(uitkomst.error()) + ")";
}

std::string debug(const tl::expected<kern::VrijVerslag, std::string>& uitkomst) {
    return uitkomst ? "Ok(" + debug(*uitkomst) + ")" : "Err(" + debug_tekst(uitkomst.error()) + ")";
}

std::string mooie_json(const kern::WisVerslag& v) {
    nlohmann::ordered_json j;
    j["gewist"] = v.gewist;
    j["bytes"] = v.bytes;
    auto paren = nlohmann::ordered_json::array();
    for (const auto& [naam, reden] : v.overgeslagen)
        paren.push_back(nlohmann::ordered_json::array({kern::geldige_utf8(naam), kern::geldige_utf8(reden)}));
    j["overgeslagen"] = std::move(paren);
    j["bezet_overgeslagen"] = v.bezet_overgeslagen;
    j["gewiste_ids"] = v.gewiste_ids;
    j["gecontroleerd"] = v.gecontroleerd;
    return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<uint64_t> lees_getal(const std::string& tekst, uint64_t grootste) {
    size_t i = !tekst.empty() && tekst[0] == '+' ? 1 : 0;
    if (i == tekst.size()) return std::nullopt;
    uint64_t waarde = 0;
    for (; i < tekst.size(); ++i) {
        char c = tekst[i];
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t cijfer = static_cast<uint64_t>(c - '0');
        if (waarde > (grootste - cijfer) / 10) return std::nullopt;
        waarde = waarde * 10 + cijfer;
    }
    return waarde;
}

}  // namespace nvcli
