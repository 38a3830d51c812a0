#include "resultaten.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <numeric>

#include "kleine_letters.hpp"

namespace norvi {

using nlohmann::json;

Gelezen<Filter> lees_filter(const RecordLezer& leden) {
    Filter f;
    // Members in declared order, so the first bad one is the one reported.
    auto soort = leden.lid<std::string>("soort");
    if (!soort) return tl::unexpected(soort.error());
    auto staten = leden.lid<std::vector<std::string>>("staten");
    if (!staten) return tl::unexpected(staten.error());
    auto zoek = leden.lid<std::string>("zoek");
    if (!zoek) return tl::unexpected(zoek.error());
    auto map = leden.lid<std::string>("map");
    if (!map) return tl::unexpected(map.error());
    auto herkomst = leden.lid<std::string>("herkomst");
    if (!herkomst) return tl::unexpected(herkomst.error());
    auto min_grootte = leden.lid<uint64_t>("min_grootte");
    if (!min_grootte) return tl::unexpected(min_grootte.error());
    auto sorteer = leden.lid<std::string>("sorteer");
    if (!sorteer) return tl::unexpected(sorteer.error());
    auto af = leden.lid<bool>("af");
    if (!af) return tl::unexpected(af.error());
    auto van = leden.lid<uint64_t>("van");
    if (!van) return tl::unexpected(van.error());
    auto aantal = leden.lid<uint64_t>("aantal");
    if (!aantal) return tl::unexpected(aantal.error());
    f.soort = std::move(*soort);
    f.staten = std::move(*staten);
    f.zoek = std::move(*zoek);
    f.map = std::move(*map);
    f.herkomst = std::move(*herkomst);
    f.min_grootte = *min_grootte;
    f.sorteer = std::move(*sorteer);
    f.af = af->value_or(false);
    f.van = van->value_or(0);
    f.aantal = aantal->value_or(200);
    return f;
}

namespace {

// The non-empty pieces of a folder split at "\": the form in which mappen counts folders, and in
// which the map condition compares them, so that "\Foto", "Foto" and "\\Foto\" are one folder.
std::vector<std::string_view> mapstukken(std::string_view map) {
    std::vector<std::string_view> stukken;
    size_t begin = 0;
    while (begin <= map.size()) {
        size_t eind = map.find('\\', begin);
        if (eind == std::string_view::npos) eind = map.size();
        if (eind > begin) stukken.push_back(map.substr(begin, eind - begin));
        begin = eind + 1;
    }
    return stukken;
}

// Whether the folder map lies in or below the folder given by its pieces (allocation-free).
bool map_in(std::string_view map, const std::vector<std::string_view>& stukken) {
    size_t i = 0, begin = 0;
    while (i < stukken.size()) {
        while (begin < map.size() && map[begin] == '\\') ++begin;
        if (begin >= map.size()) return false;
        size_t eind = map.find('\\', begin);
        if (eind == std::string_view::npos) eind = map.size();
        if (map.substr(begin, eind - begin) != stukken[i]) return false;
        ++i;
        begin = eind;
    }
    return true;
}

uint64_t optel(uint64_t a, uint64_t b) {
    return b > std::numeric_limits<uint64_t>::max() - a ? std::numeric_limits<uint64_t>::max() : a + b;
}

// A Filter with its words resolved once per call.
struct Voorbereid {
    bool niets = false;  // a condition that no result can meet (unknown word, empty state list)
    std::optional<kern::Soort> soort;
    std::optional<kern::Herkomst> herkomst;
    std::optional<uint8_t> staten;  // bit per state
    std::vector<std::string_view> map;
    bool met_map = false;
    std::optional<uint64_t> min_grootte;
    std::string_view zoek_laag;
    bool met_soort = true;  // false: the soort condition is left out (the counts of resultaten)
};

Voorbereid bereid_voor(const Filter& f, std::string_view zoek_laag) {
    Voorbereid p;
    if (f.soort && *f.soort != "alle") {
        p.soort = kern::soort_uit_woord(*f.soort);
        if (!p.soort) p.niets = true;
    }
    if (f.staten) {
        uint8_t bits = 0;
        for (const auto& w : *f.staten)
            if (auto s = kern::staat_uit_woord(w)) bits |= static_cast<uint8_t>(1u << static_cast<unsigned>(*s));
        p.staten = bits;
    }
    if (f.herkomst && *f.herkomst != "alle") {
        p.herkomst = kern::herkomst_uit_woord(*f.herkomst);
        if (!p.herkomst) p.niets = true;
    }
    if (f.map && !f.map->empty()) {
        p.map = mapstukken(*f.map);
        p.met_map = !p.map.empty();
    }
    p.min_grootte = f.min_grootte;
    p.zoek_laag = zoek_laag;
    return p;
}

struct Zoekbuffer {
    std::string laag;
};

bool past(const kern::Vondst& v, const Voorbereid& p, const Filter& f, Zoekbuffer& buf) {
    if (p.met_soort && f.soort && *f.soort != "alle") {
        if (!p.soort || v.soort != *p.soort) return false;
    }
    if (p.staten && !(*p.staten & (1u << static_cast<unsigned>(v.staat)))) return false;
    if (f.herkomst && *f.herkomst != "alle") {
        if (!p.herkomst || v.herkomst != *p.herkomst) return false;
    }
    if (p.met_map && !map_in(v.map, p.map)) return false;
    if (p.min_grootte && v.grootte < *p.min_grootte) return false;
    if (p.zoek_laag.empty()) return true;
    naar_kleine_letters(v.naam, buf.laag);
    if (buf.laag.find(p.zoek_laag) != std::string::npos) return true;
    naar_kleine_letters(v.map, buf.laag);
    return buf.laag.find(p.zoek_laag) != std::string::npos;
}

enum class Orde { Gewijzigd, Grootte, Map, Soort, Naam, Staat };

Orde orde_van(const std::optional<std::string>& sorteer) {
    if (!sorteer) return Orde::Staat;
    if (*sorteer == "gewijzigd") return Orde::Gewijzigd;
    if (*sorteer == "grootte") return Orde::Grootte;
    if (*sorteer == "map") return Orde::Map;
    if (*sorteer == "soort") return Orde::Soort;
    if (*sorteer == "naam") return Orde::Naam;
    return Orde::Staat;
}

// Positions [laag, hoog) of the matches in the order `minder` (a strict total order that breaks ties
// by list position, so it is the stable order), without sorting the whole list: a page costs a
// selection over the matches plus sorting the page itself.
template <class Minder>
std::vector<uint32_t> rangen(std::vector<uint32_t> posities, size_t laag, size_t hoog, Minder minder) {
    if (laag >= hoog) return {};
    auto begin = posities.begin();
    if (laag > 0) std::nth_element(begin, begin + static_cast<std::ptrdiff_t>(laag), posities.end(), minder);
    std::partial_sort(begin + static_cast<std::ptrdiff_t>(laag), begin + static_cast<std::ptrdiff_t>(hoog),
                      posities.end(), minder);
    return std::vector<uint32_t>(begin + static_cast<std::ptrdiff_t>(laag), begin + static_cast<std::ptrdiff_t>(hoog));
}

}  // namespace

bool past_in_filter(const kern::Vondst& v, const Filter& f, std::string_view zoek_laag) {
    Zoekbuffer buf;
    return past(v, bereid_voor(f, zoek_laag), f, buf);
}

json resultaat_rij(const kern::Vondst& v) {
    return json{{"id", v.id},
                {"naam", v.naam},
                {"map", v.map},
                {"ext", v.ext},
                {"soort", kern::woord(v.soort)},
                {"grootte", v.grootte},
                {"gewijzigd", v.gewijzigd},
                {"staat", kern::woord(v.staat)},
                {"intact", v.intact},
                {"herkomst", kern::woord(v.herkomst)},
                {"opm", v.opm}};
}

json resultaten(const std::vector<kern::Vondst>& lijst, const Filter& f) {
    const std::string zoek_laag = kleine_letters(f.zoek.value_or(""));
    Voorbereid zonder_soort = bereid_voor(f, zoek_laag);
    zonder_soort.met_soort = false;
    Voorbereid heel = bereid_voor(f, zoek_laag);
    Zoekbuffer buf;

    // One walk: the counts without the soort condition, the states of the whole list, and the
    // matches of the whole filter (a match of the whole filter also matches it without soort).
    std::array<std::pair<uint64_t, uint64_t>, 7> per_soort{};
    std::pair<uint64_t, uint64_t> alle{};
    std::array<uint64_t, 4> per_staat{};
    std::vector<uint32_t> treffers;  // positions in the list
    uint64_t totaal_grootte = 0;
    bool met_soort = f.soort && *f.soort != "alle";
    for (size_t i = 0; i < lijst.size(); ++i) {
        const auto& v = lijst[i];
        ++per_staat[static_cast<size_t>(v.staat)];
        bool past_zonder = past(v, zonder_soort, f, buf);
        if (!past_zonder) continue;
        auto& t = per_soort[static_cast<size_t>(v.soort)];
        ++t.first;
        t.second = optel(t.second, v.grootte);
        ++alle.first;
        alle.second = optel(alle.second, v.grootte);
        if (met_soort && (!heel.soort || v.soort != *heel.soort)) continue;
        treffers.push_back(static_cast<uint32_t>(i));
        totaal_grootte = optel(totaal_grootte, v.grootte);
    }

    const size_t totaal = treffers.size();
    const size_t start = static_cast<size_t>(std::min<uint64_t>(f.van, totaal));
    const size_t aantal = static_cast<size_t>(std::min<uint64_t>(f.aantal, totaal - start));
    // With af the order is the reverse of the whole sorted list, ties included: descending ranks
    // [start, start+aantal) are the ascending ranks [totaal-start-aantal, totaal-start), reversed.
    const size_t laag = f.af ? totaal - start - aantal : start;
    const size_t hoog = laag + aantal;

    std::vector<uint32_t> bladzijde;
    switch (orde_van(f.sorteer)) {
        case Orde::Gewijzigd:
            bladzijde = rangen(treffers, laag, hoog, [&](uint32_t a, uint32_t b) {
                const auto &x = lijst[a], &y = lijst[b];
                return x.gewijzigd != y.gewijzigd ? x.gewijzigd < y.gewijzigd : a < b;
            });
            break;
        case Orde::Grootte:
            bladzijde = rangen(treffers, laag, hoog, [&](uint32_t a, uint32_t b) {
                const auto &x = lijst[a], &y = lijst[b];
                return x.grootte != y.grootte ? x.grootte < y.grootte : a < b;
            });
            break;
        case Orde::Map:
            bladzijde = rangen(treffers, laag, hoog, [&](uint32_t a, uint32_t b) {
                const auto &x = lijst[a], &y = lijst[b];
                if (int c = x.map.compare(y.map)) return c < 0;
                if (int c = x.naam.compare(y.naam)) return c < 0;
                return a < b;
            });
            break;
        case Orde::Soort:
            bladzijde = rangen(treffers, laag, hoog, [&](uint32_t a, uint32_t b) {
                if (int c = lijst[a].ext.compare(lijst[b].ext)) return c < 0;
                return a < b;
            });
            break;
        case Orde::Naam: {
            // The lower-case forms once per match, not once per comparison, all in one buffer (one
            // allocation, plain byte comparisons). Sorted through their positions among the matches,
            // which keep list order.
            std::string buffer, laag_naam;
            std::vector<std::pair<size_t, size_t>> plek(totaal);  // offset and length in buffer
            for (size_t j = 0; j < totaal; ++j) {
                naar_kleine_letters(lijst[treffers[j]].naam, laag_naam);
                plek[j] = {buffer.size(), laag_naam.size()};
                buffer += laag_naam;
            }
            const std::string_view alles_laag = buffer;
            auto sleutel = [&](uint32_t j) { return alles_laag.substr(plek[j].first, plek[j].second); };
            std::vector<uint32_t> plaatsen(totaal);
            std::iota(plaatsen.begin(), plaatsen.end(), 0u);
            auto gekozen = rangen(std::move(plaatsen), laag, hoog, [&](uint32_t a, uint32_t b) {
                if (int c = sleutel(a).compare(sleutel(b))) return c < 0;
                return a < b;
            });
            for (auto& p : gekozen) p = treffers[p];
            bladzijde = std::move(gekozen);
            break;
        }
        case Orde::Staat:
            bladzijde = rangen(treffers, laag, hoog, [&](uint32_t a, uint32_t b) {
                const auto &x = lijst[a], &y = lijst[b];
                if (x.staat != y.staat) return x.staat < y.staat;
                if (x.grootte != y.grootte) return x.grootte > y.grootte;
                return a < b;
            });
            break;
    }
    if (f.af) std::reverse(bladzijde.begin(), bladzijde.end());

    json items = json::array();
    for (uint32_t p : bladzijde) items.push_back(resultaat_rij(lijst[p]));
    json tellingen = json::object();
    for (size_t s = 0; s < per_soort.size(); ++s)
        if (per_soort[s].first > 0)
            tellingen[std::string(kern::woord(static_cast<kern::Soort>(s)))] = {per_soort[s].first, per_soort[s].second};
    if (alle.first > 0) tellingen["alle"] = {alle.first, alle.second};
    json staten = json::object();
    for (size_t s = 0; s < per_staat.size(); ++s)
        if (per_staat[s] > 0) staten[std::string(kern::woord(static_cast<kern::Staat>(s)))] = per_staat[s];
    return json{{"alles", lijst.size()}, {"totaal", totaal},       {"grootte", totaal_grootte},
                {"tellingen", tellingen}, {"staten", staten},      {"items", std::move(items)}};
}

json alle_ids(const std::vector<kern::Vondst>& lijst, const Filter& f) {
    const std::string zoek_laag = kleine_letters(f.zoek.value_or(""));
    Voorbereid p = bereid_voor(f, zoek_laag);
    Zoekbuffer buf;
    json ids = json::array();
    if (p.niets) return ids;
    for (const auto& v : lijst)
        if (past(v, p, f, buf)) ids.push_back(v.id);
    return ids;
}

json mappen(const std::vector<kern::Vondst>& lijst) {
    // Only the first MAPPEN_GRENS paths in byte order are answered. Once that many are known, a
    // path beyond the largest kept one can never be among them (the kept set only moves down), so it
    // is not stored: the table stays bounded however large the tree.
    std::map<std::string, uint32_t> tabel;
    std::string pad;
    // A scan delivers the files of one folder together: a result in the same folder as the one
    // before it counts for the same entries, without walking the table again.
    std::string_view vorige;
    std::vector<uint32_t*> vorige_tellers;
    bool vorige_geldig = false;
    auto tel = [](uint32_t& n) {
        if (n < std::numeric_limits<uint32_t>::max()) ++n;
    };
    for (const auto& v : lijst) {
        const std::string_view map = v.map;
        if (vorige_geldig && map == vorige) {
            for (uint32_t* n : vorige_tellers) tel(*n);
            continue;
        }
        vorige = map;
        vorige_tellers.clear();
        vorige_geldig = true;
        pad.clear();
        size_t begin = 0;
        while (begin < map.size()) {
            size_t eind = map.find('\\', begin);
            if (eind == std::string_view::npos) eind = map.size();
            if (eind > begin) {
                pad += '\\';
                pad.append(map.substr(begin, eind - begin));
                if (tabel.size() >= MAPPEN_GRENS && pad > tabel.rbegin()->first) break;  // deeper paths are larger still
                auto [it, nieuw] = tabel.try_emplace(pad, 0);
                tel(it->second);
                if (nieuw && tabel.size() > MAPPEN_GRENS) {
                    bool zelf = std::prev(tabel.end()) == it;
                    tabel.erase(std::prev(tabel.end()));
                    vorige_geldig = false;  // a remembered entry may be gone
                    if (zelf) break;
                } else {
                    vorige_tellers.push_back(&it->second);
                }
            }
            begin = eind + 1;
        }
    }
    json uit = json::array();
    for (const auto& [p, n] : tabel) uit.push_back(json::array({p, n}));
    return uit;
}

}  // namespace norvi
