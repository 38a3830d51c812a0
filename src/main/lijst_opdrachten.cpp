// The three result-list commands: each takes the list's lock once and answers from what it holds.
#include "opdrachten.hpp"
#include "resultaten.hpp"

namespace norvi {

namespace {

Gelezen<Filter> filter_van(const Oproep& oproep) {
    return Lezer(oproep).record("filter", "Filter", [](const RecordLezer& leden) { return lees_filter(leden); });
}

}  // namespace

Uitslag opdracht_resultaten(const Omgeving& omgeving, const Oproep& oproep) {
    auto f = filter_van(oproep);
    if (!f) return tl::unexpected(f.error());
    return omgeving.toestand->vondsten.met([&](const std::vector<kern::Vondst>& lijst) { return resultaten(lijst, *f); });
}

Uitslag opdracht_alle_ids(const Omgeving& omgeving, const Oproep& oproep) {
    auto f = filter_van(oproep);
    if (!f) return tl::unexpected(f.error());
    return omgeving.toestand->vondsten.met([&](const std::vector<kern::Vondst>& lijst) { return alle_ids(lijst, *f); });
}

Uitslag opdracht_mappen(const Omgeving& omgeving, const Oproep&) {
    return omgeving.toestand->vondsten.met([](const std::vector<kern::Vondst>& lijst) { return mappen(lijst); });
}

}  // namespace norvi
