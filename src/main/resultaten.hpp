#pragma once
// Queries on the result list: one sorted page with its totals (resultaten), the ids of every match
// (alle_ids) and the folder tree with counts (mappen). They read the list only; the commands take the
// list's lock once per call.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kern/mod.hpp"
#include "lezers.hpp"

namespace norvi {

struct Filter {
    std::optional<std::string> soort;
    std::optional<std::vector<std::string>> staten;
    std::optional<std::string> zoek;
    std::optional<std::string> map;
    std::optional<std::string> herkomst;
    std::optional<uint64_t> min_grootte;
    std::optional<std::string> sorteer;
    bool af = false;
    uint64_t van = 0;
    uint64_t aantal = 200;
};

// The members of the argument "filter"; their errors name "struct Filter".
Gelezen<Filter> lees_filter(const RecordLezer& leden);

inline constexpr size_t MAPPEN_GRENS = 3000;

// Whether v matches every condition of f that is present; zoek_laag is f.zoek lower-cased.
bool past_in_filter(const kern::Vondst& v, const Filter& f, std::string_view zoek_laag);

nlohmann::json resultaten(const std::vector<kern::Vondst>& lijst, const Filter& f);
nlohmann::json alle_ids(const std::vector<kern::Vondst>& lijst, const Filter& f);
nlohmann::json mappen(const std::vector<kern::Vondst>& lijst);

// The JSON form of one result in a page.
nlohmann::json resultaat_rij(const kern::Vondst& v);

}  // namespace norvi
