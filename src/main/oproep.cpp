#include "oproep.hpp"

#include <set>

namespace norvi {

using nlohmann::json;

namespace {

// One open object or array while parsing.
struct Laag {
    bool object = false;
    std::set<std::string> sleutels;
    std::string laatste;  // the key whose value is being parsed
};

}  // namespace

tl::expected<Argumenten, std::string> lees_argumenten(std::string_view tekst) {
    Argumenten uit;
    std::vector<Laag> lagen;
    auto pad_tot = [&](const std::string& sleutel) {
        std::vector<std::string> pad;
        for (size_t i = 0; i + 1 < lagen.size(); ++i)
            if (lagen[i].object) pad.push_back(lagen[i].laatste);
        pad.push_back(sleutel);
        return pad;
    };
    json::parser_callback_t let_op = [&](int, json::parse_event_t gebeurtenis, json& gelezen) {
        switch (gebeurtenis) {
            case json::parse_event_t::object_start:
                lagen.push_back(Laag{true, {}, {}});
                break;
            case json::parse_event_t::array_start:
                lagen.push_back(Laag{false, {}, {}});
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                if (!lagen.empty()) lagen.pop_back();
                break;
            case json::parse_event_t::key:
                if (!lagen.empty() && gelezen.is_string()) {
                    auto sleutel = gelezen.get<std::string>();
                    auto& laag = lagen.back();
                    if (!laag.sleutels.insert(sleutel).second) uit.dubbel.push_back(pad_tot(sleutel));
                    laag.laatste = std::move(sleutel);
                }
                break;
            case json::parse_event_t::value:
                break;
        }
        return true;
    };
    try {
        uit.waarde = json::parse(tekst.begin(), tekst.end(), let_op);
    } catch (const json::exception& fout) {
        return tl::unexpected(std::string(fout.what()));
    }
    return uit;
}

}  // namespace norvi
