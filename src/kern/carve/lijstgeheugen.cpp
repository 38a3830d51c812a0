#include "kern/carve/lijstgeheugen.hpp"

#include <algorithm>

namespace kern {

namespace {

constexpr uint64_t BLAD = 32;              // values in a block of level 0
constexpr uint32_t HOOGSTE_NIVEAU = 20;    // blocks of 2^25 values: far above any list
constexpr uint64_t KLEINSTE_STUK = 262144;
constexpr size_t HOOGSTE_STUKKEN = 8;
// Past this the blocks and answers are dropped and built again as lists ask for them: a source
// whose lists lie all over gigabytes ahead then costs memory of its own, not the run's.
constexpr uint64_t HOOGSTE_OMVANG = 64ULL * 1048576;
constexpr uint64_t PER_INGANG = 64;  // about what a map entry costs beside its values

// The first distinct values in [laag, hoog] of what is handed to it, in order, up to `hoogste`.
struct Verschillend {
    uint32_t laag, hoog;
    size_t hoogste;
    std::vector<uint32_t> volgorde;
    std::vector<uint32_t> gesorteerd;

    bool vol() const { return volgorde.size() >= hoogste; }
    void neem(uint32_t w) {
        if (vol() || w < laag || w > hoog) return;
        auto it = std::lower_bound(gesorteerd.begin(), gesorteerd.end(), w);
        if (it != gesorteerd.end() && *it == w) return;
        gesorteerd.insert(it, w);
        volgorde.push_back(w);
    }
};

uint32_t lees_waarde(Bytes b, uint64_t o, uint64_t breedte, bool klein) {
    const auto i = static_cast<size_t>(o);
    if (breedte == 2) return klein ? lees_u16_le(b, i) : lees_u16_be(b, i);
    return klein ? lees_u32_le(b, i) : lees_u32_be(b, i);
}

template <class Sleutel>
uint32_t reeks_van(std::map<Sleutel, uint32_t>& reeksen, uint64_t& omvang, const Sleutel& sleutel) {
    auto [it, nieuw] = reeksen.emplace(sleutel, static_cast<uint32_t>(reeksen.size()));
    if (nieuw) omvang += PER_INGANG;
    return it->second;
}

void ruim_op(Lijstgeheugen& g) {
    if (g.omvang <= HOOGSTE_OMVANG) return;
    g.reeksen.clear();
    g.somreeksen.clear();
    g.verschillend.clear();
    g.sommen.clear();
    g.lijsten.clear();
    g.paren.clear();
    g.omvang = 0;
}

// The list's bytes, from a piece read before or from a new one that also holds what lies just
// after it (the lists of the next hits). Nothing when the list lies past the source or cannot be
// read. The view lives until the next call.
std::optional<Bytes> lijstbytes(Lijstgeheugen& g, Leesvenster& v, const Waardelijst& l) {
    const auto lengte = product(l.aantal, l.breedte);
    const auto einde = lengte ? som(l.offset, *lengte) : std::nullopt;
    if (!einde || *einde > v.grens) return std::nullopt;
    const uint64_t begin = v.basis + l.offset;  // basis + grens is the source's length
    ++g.klok;
    for (auto& s : g.stukken)
        if (s.begin <= begin && begin + *lengte <= s.begin + s.bytes.size()) {
            s.laatst_gebruikt = g.klok;
            return Bytes(s.bytes).subspan(static_cast<size_t>(begin - s.begin), static_cast<size_t>(*lengte));
        }
    uint64_t groot = std::min(std::max(2 * *lengte, KLEINSTE_STUK), v.grens - l.offset);
    auto gelezen = lees_venster(v, l.offset, groot);
    if (!gelezen && groot > *lengte) {  // an unreadable unit after the list is none of its business
        groot = *lengte;
        gelezen = lees_venster(v, l.offset, groot);
    }
    if (!gelezen) return std::nullopt;
    if (g.stukken.size() >= HOOGSTE_STUKKEN)
        g.stukken.erase(std::min_element(g.stukken.begin(), g.stukken.end(), [](const auto& x, const auto& y) {
            return x.laatst_gebruikt < y.laatst_gebruikt;
        }));
    g.stukken.push_back({begin, std::vector<uint8_t>(gelezen->begin(), gelezen->end()), g.klok});
    return Bytes(g.stukken.back().bytes).first(static_cast<size_t>(*lengte));
}

// Visits the values [q0, q1) of a sequence in order: as the largest aligned blocks that fit where
// they can, and one value at a time before the first and after the last.
template <class Blokfn, class Losfn>
void per_blok(uint64_t q0, uint64_t q1, Blokfn blok, Losfn los) {
    uint64_t q = q0;
    while (q < q1) {
        if (q % BLAD != 0 || q1 - q < BLAD) {
            if (!los(q)) return;
            ++q;
            continue;
        }
        uint32_t niveau = 0;
        while (niveau < HOOGSTE_NIVEAU && q % (BLAD << (niveau + 1)) == 0 && q1 - q >= BLAD << (niveau + 1)) ++niveau;
        if (!blok(niveau, q / (BLAD << niveau))) return;
        q += BLAD << niveau;
    }
}

template <class Waardefn>
const std::vector<uint32_t>& blok_verschillend(Lijstgeheugen& g, uint32_t reeks, uint32_t niveau, uint64_t index,
                                               const Waardefn& waarde) {
    const Lijstgeheugen::Blok b{reeks, niveau, index};
    if (auto it = g.verschillend.find(b); it != g.verschillend.end()) return it->second;
    Verschillend uit{g.laag, g.hoog, g.hoogste, {}, {}};
    if (niveau == 0) {
        for (uint64_t q = index * BLAD; q < (index + 1) * BLAD && !uit.vol(); ++q) uit.neem(waarde(q));
    } else {
        // The first distinct values of two halves: those of the first, then the second's new ones.
        // The first `hoogste` of a half hold enough new ones to fill up to `hoogste`.
        for (uint32_t w : blok_verschillend(g, reeks, niveau - 1, 2 * index, waarde)) uit.neem(w);
        if (!uit.vol())
            for (uint32_t w : blok_verschillend(g, reeks, niveau - 1, 2 * index + 1, waarde)) uit.neem(w);
    }
    g.omvang += PER_INGANG + 4 * uit.volgorde.size();
    return g.verschillend.emplace(b, std::move(uit.volgorde)).first->second;
}

template <class Somfn>
uint64_t blok_som(Lijstgeheugen& g, uint32_t reeks, uint32_t niveau, uint64_t index, const Somfn& som_op) {
    const Lijstgeheugen::Blok b{reeks, niveau, index};
    if (auto it = g.sommen.find(b); it != g.sommen.end()) return it->second;
    uint64_t m = 0;
    if (niveau == 0) {
        for (uint64_t q = index * BLAD; q < (index + 1) * BLAD; ++q) m = std::max(m, som_op(q));
    } else {
        m = std::max(blok_som(g, reeks, niveau - 1, 2 * index, som_op), blok_som(g, reeks, niveau - 1, 2 * index + 1, som_op));
    }
    g.omvang += PER_INGANG;
    g.sommen.emplace(b, m);
    return m;
}

}  // namespace

Lijstgeheugen lijstgeheugen(uint32_t laag, uint32_t hoog, size_t hoogste) {
    Lijstgeheugen g;
    g.laag = laag;
    g.hoog = hoog;
    g.hoogste = hoogste;
    return g;
}

std::optional<std::vector<uint32_t>> eerste_verschillende(Lijstgeheugen& g, Leesvenster& v, Waardelijst l, bool klein) {
    ruim_op(g);
    const auto sleutel = std::tuple(v.basis + l.offset, l.aantal, l.breedte, klein);
    if (auto it = g.lijsten.find(sleutel); it != g.lijsten.end()) return it->second;
    const auto bytes = lijstbytes(g, v, l);
    if (!bytes) return std::nullopt;
    // Value q of the sequence lies at absolute q * breedte + rest; the list holds [q0, q0 + aantal).
    const uint64_t begin = v.basis + l.offset;
    const uint64_t q0 = begin / l.breedte;
    const uint32_t reeks = reeks_van(g.reeksen, g.omvang, std::tuple(l.breedte, klein, begin % l.breedte));
    auto waarde = [&](uint64_t q) { return lees_waarde(*bytes, (q - q0) * l.breedte, l.breedte, klein); };
    Verschillend uit{g.laag, g.hoog, g.hoogste, {}, {}};
    per_blok(
        q0, q0 + l.aantal,
        [&](uint32_t niveau, uint64_t index) {
            for (uint32_t w : blok_verschillend(g, reeks, niveau, index, waarde)) uit.neem(w);
            return !uit.vol();
        },
        [&](uint64_t q) {
            uit.neem(waarde(q));
            return !uit.vol();
        });
    g.omvang += PER_INGANG + 4 * uit.volgorde.size();
    return g.lijsten.emplace(sleutel, std::move(uit.volgorde)).first->second;
}

std::optional<std::vector<uint64_t>> eerste_waarden(Lijstgeheugen& g, Leesvenster& v, Waardelijst l, bool klein,
                                                    uint64_t n) {
    const auto bytes = lijstbytes(g, v, l);
    if (!bytes) return std::nullopt;
    std::vector<uint64_t> uit;
    for (uint64_t i = 0; i < std::min(n, l.aantal); ++i) uit.push_back(lees_waarde(*bytes, i * l.breedte, l.breedte, klein));
    return uit;
}

std::optional<uint64_t> grootste_som(Lijstgeheugen& g, Leesvenster& v, Waardelijst a, Waardelijst b, bool klein) {
    ruim_op(g);
    // Both lists are read whole, as without memory: one that cannot be read gives nothing.
    const auto bytes_a = lijstbytes(g, v, a);
    if (!bytes_a) return std::nullopt;
    const auto bytes_b = lijstbytes(g, v, b);  // a's piece was just used, so it stays
    if (!bytes_b) return std::nullopt;
    const uint64_t pa = v.basis + a.offset, pb = v.basis + b.offset, n = std::min(a.aantal, b.aantal);
    const auto sleutel = std::tuple(pa, a.breedte, pb, b.breedte, n, klein);
    if (auto it = g.paren.find(sleutel); it != g.paren.end()) return it->second;
    // Pair q: a's value at q * a.breedte + rest, b's at c0 + q * b.breedte (c0 modulo 2^64): two
    // lists that lie the same way to each other share their blocks.
    const uint64_t q0 = pa / a.breedte;
    const uint64_t c0 = pb - b.breedte * q0;
    const uint32_t reeks = reeks_van(g.somreeksen, g.omvang, std::tuple(a.breedte, b.breedte, klein, pa % a.breedte, c0));
    auto som_op = [&](uint64_t q) -> uint64_t {
        return uint64_t{lees_waarde(*bytes_a, (q - q0) * a.breedte, a.breedte, klein)} +
               lees_waarde(*bytes_b, (q - q0) * b.breedte, b.breedte, klein);
    };
    uint64_t m = 0;
    per_blok(
        q0, q0 + n,
        [&](uint32_t niveau, uint64_t index) {
            m = std::max(m, blok_som(g, reeks, niveau, index, som_op));
            return true;
        },
        [&](uint64_t q) {
            m = std::max(m, som_op(q));
            return true;
        });
    g.omvang += PER_INGANG;
    g.paren.emplace(sleutel, m);
    return m;
}

}  // namespace kern
