#include "kern/carve/venster.hpp"

#include <algorithm>
#include <cstring>

namespace kern {

namespace {

constexpr uint64_t EENHEID = 4096;
constexpr uint64_t KLEINSTE_VENSTER = 262144;
constexpr uint64_t ZOEKSTAP = 1048576;
// No rule asks for more than a few MiB at once (a ZIP central directory, 4 MiB); a request beyond
// this comes from a damaged field and must not size an allocation.
constexpr uint64_t GROOTSTE_LEZING = 64ULL * 1048576;

// The first start of naald in hooi, or nothing.
std::optional<size_t> zoek_in(Bytes hooi, Bytes naald) {
    if (naald.size() > hooi.size()) return std::nullopt;
    if (naald.size() == 1) {
        const void* p = std::memchr(hooi.data(), naald[0], hooi.size());
        if (!p) return std::nullopt;
        return static_cast<size_t>(static_cast<const uint8_t*>(p) - hooi.data());
    }
    const void* p = memmem(hooi.data(), hooi.size(), naald.data(), naald.size());
    if (!p) return std::nullopt;
    return static_cast<size_t>(static_cast<const uint8_t*>(p) - hooi.data());
}

// Records that no start of the needle lies in [van, tot); gevonden: it starts at tot. Joins the
// stretch already known when the two touch, else the newer one replaces it (the walk moves forward,
// so the newer one is the one later hits meet).
void onthoud(ZoekGeheugen& geheugen, std::string_view naald, uint64_t van, uint64_t tot, bool gevonden) {
    auto it = geheugen.per_naald.find(naald);
    if (it == geheugen.per_naald.end()) {
        geheugen.per_naald.emplace(std::string(naald), ZoekGeheugen::Leeg{van, tot, gevonden});
        return;
    }
    auto& oud = it->second;
    if (van <= oud.tot && oud.van <= tot) {
        bool vlag = tot > oud.tot ? gevonden : tot < oud.tot ? oud.gevonden : (gevonden || oud.gevonden);
        oud = {std::min(van, oud.van), std::max(tot, oud.tot), vlag};
    } else {
        oud = {van, tot, gevonden};
    }
}

}  // namespace

Leesvenster venster_op(const Bron& bron, uint64_t basis, ZoekGeheugen* geheugen) {
    Leesvenster v;
    v.bron = &bron;
    v.basis = basis;
    v.grens = basis < bron.lengte ? bron.lengte - basis : 0;
    v.geheugen = geheugen;
    return v;
}

std::optional<Bytes> lees_venster(Leesvenster& v, uint64_t offset, uint64_t lengte) {
    auto einde = som(offset, lengte);
    if (!einde || *einde > v.grens) return std::nullopt;
    if (*einde <= v.voorraad.size()) return v.voorraad.subspan(static_cast<size_t>(offset), static_cast<size_t>(lengte));
    if (v.begin && offset >= *v.begin && *einde - *v.begin <= v.bytes.size())
        return Bytes(v.bytes).subspan(static_cast<size_t>(offset - *v.begin), static_cast<size_t>(lengte));
    if (lengte > GROOTSTE_LEZING) return std::nullopt;
    uint64_t start = offset - offset % EENHEID;
    uint64_t omvang = std::min(std::max(lengte + EENHEID, KLEINSTE_VENSTER), v.grens - start);
    v.begin.reset();
    v.bytes.resize(static_cast<size_t>(omvang));
    auto gelezen = lees_op(*v.bron, v.basis + start, v.bytes);  // basis + grens is the source length
    if (!gelezen) {
        v.bytes.clear();
        return std::nullopt;
    }
    v.bytes.resize(*gelezen);
    v.begin = start;
    if (*einde - start > v.bytes.size()) return std::nullopt;
    return Bytes(v.bytes).subspan(static_cast<size_t>(offset - start), static_cast<size_t>(lengte));
}

Bytes venster_in_geheugen(const Leesvenster& v, uint64_t offset) {
    Bytes rest;
    if (offset < v.voorraad.size()) rest = v.voorraad.subspan(static_cast<size_t>(offset));
    else if (v.begin && offset >= *v.begin && offset - *v.begin < v.bytes.size())
        rest = Bytes(v.bytes).subspan(static_cast<size_t>(offset - *v.begin));
    if (offset >= v.grens) return {};
    return rest.first(static_cast<size_t>(std::min<uint64_t>(rest.size(), v.grens - offset)));
}

std::optional<Bytes> lees_venster_ruim(Leesvenster& v, uint64_t offset, uint64_t lengte) {
    auto gelezen = lees_venster(v, offset, lengte);
    if (!gelezen) return std::nullopt;
    // Served from where lees_venster serves it: the walk's bytes, else the window.
    Bytes rest = offset + lengte <= v.voorraad.size() ? v.voorraad.subspan(static_cast<size_t>(offset))
                                                      : Bytes(v.bytes).subspan(static_cast<size_t>(offset - *v.begin));
    return rest.first(static_cast<size_t>(std::min<uint64_t>(rest.size(), v.grens - offset)));
}

std::optional<uint64_t> zoek_vooruit(Leesvenster& v, uint64_t vanaf, Bytes naald) {
    const uint64_t m = naald.size();
    if (vanaf >= v.grens || v.grens - vanaf < m) return std::nullopt;
    if (m == 0) return vanaf;
    const std::string_view sleutel(reinterpret_cast<const char*>(naald.data()), naald.size());
    const ZoekGeheugen::Leeg* bekend = nullptr;
    if (v.geheugen) {
        auto it = v.geheugen->per_naald.find(sleutel);
        if (it != v.geheugen->per_naald.end()) bekend = &it->second;
    }
    // Positions below are hit-relative; the memory holds absolute ones (basis + grens never overflows).
    uint64_t pos = vanaf;
    std::optional<uint64_t> gevonden;
    bool mislukt = false;
    while (pos < v.grens && v.grens - pos >= m) {
        if (bekend && bekend->van <= v.basis + pos && v.basis + pos <= bekend->tot) {
            // A search of an earlier hit already went over this stretch: take over its answer.
            uint64_t tot = bekend->tot - v.basis;
            bool daar = bekend->gevonden;
            bekend = nullptr;  // one jump; what follows lies beyond the known stretch
            if (daar) {
                gevonden = tot;
                break;
            }
            pos = tot;
            continue;
        }
        // Search what is already in memory from pos on (the walk's bytes, then the window); read a
        // new step only beyond it. Never past grens, which a rule may have narrowed.
        Bytes deel;
        if (pos < v.voorraad.size() && v.voorraad.size() - pos >= m) {
            deel = v.voorraad.subspan(static_cast<size_t>(pos));
        } else if (v.begin && pos >= *v.begin && pos - *v.begin < v.bytes.size() &&
                   v.bytes.size() - (pos - *v.begin) >= m) {
            deel = Bytes(v.bytes).subspan(static_cast<size_t>(pos - *v.begin));
        } else {
            auto stap = lees_venster(v, pos, std::min(m + ZOEKSTAP, v.grens - pos));
            if (!stap) {
                mislukt = true;
                break;
            }
            deel = *stap;
        }
        deel = deel.first(static_cast<size_t>(std::min<uint64_t>(deel.size(), v.grens - pos)));
        if (auto i = zoek_in(deel, naald)) {
            gevonden = pos + *i;
            break;
        }
        pos += deel.size() - m + 1;
    }
    if (v.geheugen) {
        uint64_t tot = gevonden ? *gevonden : mislukt ? pos : v.grens;
        onthoud(*v.geheugen, sleutel, v.basis + vanaf, v.basis + tot, gevonden.has_value());
    }
    return gevonden;
}

std::optional<uint64_t> zoek_vooruit(Leesvenster& v, uint64_t vanaf, std::string_view naald) {
    return zoek_vooruit(v, vanaf, Bytes(reinterpret_cast<const uint8_t*>(naald.data()), naald.size()));
}

}  // namespace kern
