#include "kern/clusterreeksen.hpp"

#include <algorithm>
#include <limits>
#include <utility>

namespace kern {

namespace {

// The end of a run's clusters; a count that leaves 64 bits ends at the largest cluster number.
uint64_t einde_van(const Stuk& s) {
    return s.aantal > std::numeric_limits<uint64_t>::max() - s.lcn ? std::numeric_limits<uint64_t>::max() : s.lcn + s.aantal;
}

bool heeft_herhaling(const StukLijst& stukken) {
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

// Builds a run list in which neighbouring sparse stretches are one run: a stretch is held back until
// a present run or the end follows it.
class MetGaten {
public:
    void gat(uint64_t aantal) {
        if (gat_ > std::numeric_limits<uint64_t>::max() - aantal) sluit_gat();
        gat_ += aantal;
    }
    void stuk(const Stuk& s) {
        sluit_gat();
        uit_.push_back(s);
    }
    StukLijst klaar() && {
        sluit_gat();
        uit_.shrink_to_fit();
        return std::move(uit_);
    }

private:
    void sluit_gat() {
        if (gat_ > 0) uit_.push_back(Stuk{false, 0, gat_});
        gat_ = 0;
    }
    StukLijst uit_;
    uint64_t gat_ = 0;
};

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

StukLijst zonder_herhaling(StukLijst stukken) {
    if (!heeft_herhaling(stukken)) return stukken;
    ClusterReeksen gehad;
    MetGaten uit;
    for (const Stuk& s : stukken) {
        if (!s.aanwezig || s.aantal == 0) {
            if (s.aanwezig) uit.stuk(s);
            else uit.gat(s.aantal);
            continue;
        }
        const uint64_t eind = einde_van(s);
        uint64_t c = s.lcn;
        for (auto [a, b] : gehad.voeg_toe(s.lcn, eind)) {
            uit.gat(a - c);
            uit.stuk(Stuk{true, a, b - a});
            c = b;
        }
        uit.gat(eind - c);
        // Clusters counted past the largest cluster number have no place at all: they stay sparse.
        uit.gat(s.aantal - (eind - s.lcn));
    }
    return std::move(uit).klaar();
}

}  // namespace kern
