#include "kern/clusterreeksen.hpp"

#include <algorithm>
#include <limits>

namespace kern {

namespace {

// The end of a run's clusters; a count that leaves 64 bits ends at the largest cluster number.
uint64_t einde_van(const Stuk& s) {
    return s.aantal > std::numeric_limits<uint64_t>::max() - s.lcn ? std::numeric_limits<uint64_t>::max() : s.lcn + s.aantal;
}

bool heeft_herhaling(const std::vector<Stuk>& stukken) {
    // Most files have one run or a few in rising order: seen without sorting or allocating.
    uint64_t hoogste = 0;
    bool oplopend = true;
    for (const Stuk& s : stukken) {
        if (!s.aanwezig || s.aantal == 0) continue;
        if (s.lcn < hoogste) {
            oplopend = false;
            break;
        }
        hoogste = einde_van(s);
    }
    if (oplopend) return false;
    std::vector<std::pair<uint64_t, uint64_t>> aanwezig;
    for (const Stuk& s : stukken)
        if (s.aanwezig && s.aantal > 0) aanwezig.emplace_back(s.lcn, einde_van(s));
    std::sort(aanwezig.begin(), aanwezig.end());
    for (size_t i = 1; i < aanwezig.size(); ++i)
        if (aanwezig[i].first < aanwezig[i - 1].second) return true;
    return false;
}

void voeg_gat_toe(std::vector<Stuk>& uit, uint64_t aantal) {
    if (aantal == 0) return;
    if (!uit.empty() && !uit.back().aanwezig && uit.back().aantal <= std::numeric_limits<uint64_t>::max() - aantal)
        uit.back().aantal += aantal;
    else
        uit.push_back(Stuk{false, 0, aantal});
}

}  // namespace

std::vector<std::pair<uint64_t, uint64_t>> ClusterReeksen::voeg_toe(uint64_t begin, uint64_t eind) {
    std::vector<std::pair<uint64_t, uint64_t>> nieuw;
    if (begin >= eind) return nieuw;
    // The first range that ends at or after begin may touch or overlap the new one.
    auto it = reeksen_.upper_bound(begin);
    if (it != reeksen_.begin() && std::prev(it)->second >= begin) --it;
    uint64_t van = begin, samen_begin = begin, samen_eind = eind;
    while (it != reeksen_.end() && it->first <= eind) {
        if (it->first > van) nieuw.emplace_back(van, std::min(it->first, eind));
        van = std::max(van, it->second);
        samen_begin = std::min(samen_begin, it->first);
        samen_eind = std::max(samen_eind, it->second);
        it = reeksen_.erase(it);
    }
    if (van < eind) nieuw.emplace_back(van, eind);
    reeksen_.emplace(samen_begin, samen_eind);
    return nieuw;
}

std::vector<std::pair<uint64_t, uint64_t>> ClusterReeksen::reeksen() const {
    return {reeksen_.begin(), reeksen_.end()};
}

std::vector<Stuk> zonder_herhaling(std::vector<Stuk> stukken) {
    if (!heeft_herhaling(stukken)) return stukken;
    ClusterReeksen gehad;
    std::vector<Stuk> uit;
    for (const Stuk& s : stukken) {
        if (!s.aanwezig || s.aantal == 0) {
            if (s.aanwezig) uit.push_back(s);
            else voeg_gat_toe(uit, s.aantal);
            continue;
        }
        const uint64_t eind = einde_van(s);
        uint64_t c = s.lcn;
        for (auto [a, b] : gehad.voeg_toe(s.lcn, eind)) {
            voeg_gat_toe(uit, a - c);
            uit.push_back(Stuk{true, a, b - a});
            c = b;
        }
        voeg_gat_toe(uit, eind - c);
        // Clusters counted past the largest cluster number have no place at all: they stay sparse.
        voeg_gat_toe(uit, s.aantal - (eind - s.lcn));
    }
    uit.shrink_to_fit();
    return uit;
}

}  // namespace kern
