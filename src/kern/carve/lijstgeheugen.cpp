#include "kern/carve/lijstgeheugen.hpp"

#include <algorithm>
#include <array>

namespace kern {

namespace {

constexpr uint64_t BLAD = 32;            // values in a block of level 0
constexpr uint32_t HOOGSTE_NIVEAU = 20;  // blocks of 2^25 values: far above any list
constexpr size_t HOOGSTE_VERSCHILLEND = 128;
constexpr uint64_t KLEINSTE_STUK = 262144;
constexpr size_t HOOGSTE_STUKKEN = 8;
// Past these the blocks and answers are dropped and built again as lists ask for them, so that a
// source whose lists lie all over gigabytes ahead costs time, not memory: about 25 MB at most.
constexpr size_t HOOGSTE_BLOKKEN = size_t{1} << 17;
constexpr size_t HOOGSTE_WAARDEN = size_t{1} << 22;

uint64_t meng(uint64_t a, uint64_t b) {
    uint64_t h = a * 0x9E3779B97F4A7C15ULL ^ b * 0xC2B2AE3D27D4EB4FULL;
    return h ^ h >> 31;
}

uint64_t soort_van(uint32_t reeks, uint32_t niveau) { return (uint64_t{reeks} << 8 | niveau) + 1; }

std::optional<uint64_t> zoek(const Bloktabel& t, uint32_t reeks, uint32_t niveau, uint64_t index) {
    if (t.vakken.empty()) return std::nullopt;
    const uint64_t soort = soort_van(reeks, niveau);
    const size_t masker = t.vakken.size() - 1;
    for (size_t i = meng(soort, index) & masker;; i = (i + 1) & masker) {
        const Bloktabel::Vak& v = t.vakken[i];
        if (v.soort == 0) return std::nullopt;
        if (v.soort == soort && v.index == index) return v.waarde;
    }
}

void plaats(std::vector<Bloktabel::Vak>& vakken, const Bloktabel::Vak& vak) {
    const size_t masker = vakken.size() - 1;
    size_t i = meng(vak.soort, vak.index) & masker;
    while (vakken[i].soort != 0) i = (i + 1) & masker;
    vakken[i] = vak;
}

void zet(Bloktabel& t, uint32_t reeks, uint32_t niveau, uint64_t index, uint64_t waarde) {
    if (2 * (t.bezet + 1) > t.vakken.size()) {
        std::vector<Bloktabel::Vak> groter(std::max<size_t>(1024, 2 * t.vakken.size()));
        for (const auto& v : t.vakken)
            if (v.soort != 0) plaats(groter, v);
        t.vakken = std::move(groter);
    }
    plaats(t.vakken, {soort_van(reeks, niveau), index, waarde});
    ++t.bezet;
}

void leeg(Bloktabel& t) {
    std::fill(t.vakken.begin(), t.vakken.end(), Bloktabel::Vak{});
    t.bezet = 0;
}

// A run of values in `waarden`: where it starts and how long it is.
uint64_t loop_van(uint64_t begin, size_t lengte) { return begin << 8 | lengte; }
uint64_t loop_begin(uint64_t loop) { return loop >> 8; }
size_t loop_lengte(uint64_t loop) { return static_cast<size_t>(loop & 0xFF); }

// The first distinct values in [laag, hoog] of what is handed to it, in order, up to `hoogste`.
struct Verschillend {
    Verschillend(uint32_t l, uint32_t h, size_t m) : laag(l), hoog(h), hoogste(m) {}
    uint32_t laag, hoog;
    size_t hoogste;
    size_t n = 0;
    std::array<uint32_t, HOOGSTE_VERSCHILLEND> volgorde;  // [0, n) in use
    std::array<uint32_t, HOOGSTE_VERSCHILLEND> gesorteerd;

    bool vol() const { return n >= hoogste; }
    void neem(uint32_t w) {
        if (vol() || w < laag || w > hoog) return;
        auto* it = std::lower_bound(gesorteerd.begin(), gesorteerd.begin() + n, w);
        if (it != gesorteerd.begin() + n && *it == w) return;
        std::copy_backward(it, gesorteerd.begin() + n, gesorteerd.begin() + n + 1);
        *it = w;
        volgorde[n++] = w;
    }
    // Takes the run of values `loop` in g.waarden (nothing may be added to them meanwhile). A run
    // taken just before holds nothing new: blocks of a repeating stretch share one run.
    void neem_loop(const std::vector<uint32_t>& waarden, uint64_t loop) {
        if (loop == vorige) return;
        vorige = loop;
        const uint64_t b = loop_begin(loop);
        for (size_t i = 0; i < loop_lengte(loop) && !vol(); ++i) neem(waarden[b + i]);
    }
    uint64_t vorige = UINT64_MAX;
};

// Keeps the values as a run, or gives the run that holds the same values already.
uint64_t bewaar(Lijstgeheugen& g, const Verschillend& uit) {
    uint64_t h = uit.n;
    for (size_t i = 0; i < uit.n; ++i) h = meng(h, uit.volgorde[i]);
    auto [it, nieuw] = g.runs.emplace(h, 0);
    if (!nieuw) {
        const uint64_t oud = it->second;
        if (loop_lengte(oud) == uit.n &&
            std::equal(uit.volgorde.begin(), uit.volgorde.begin() + static_cast<long>(uit.n),
                       g.waarden.begin() + static_cast<long>(loop_begin(oud))))
            return oud;
    }
    const uint64_t loop = loop_van(g.waarden.size(), uit.n);
    g.waarden.insert(g.waarden.end(), uit.volgorde.begin(), uit.volgorde.begin() + static_cast<long>(uit.n));
    it->second = loop;
    return loop;
}

uint32_t lees_waarde(Bytes b, uint64_t o, uint64_t breedte, bool klein) {
    const auto i = static_cast<size_t>(o);
    if (breedte == 2) return klein ? lees_u16_le(b, i) : lees_u16_be(b, i);
    return klein ? lees_u32_le(b, i) : lees_u32_be(b, i);
}

template <class Sleutel>
uint32_t reeks_van(std::map<Sleutel, uint32_t>& reeksen, const Sleutel& sleutel) {
    return reeksen.emplace(sleutel, static_cast<uint32_t>(reeksen.size())).first->second;
}

void ruim_op(Lijstgeheugen& g) {
    if (g.verschillend.bezet + g.sommen.bezet + g.lijsten.size() + g.paren.size() <= HOOGSTE_BLOKKEN &&
        g.waarden.size() <= HOOGSTE_WAARDEN && g.reeksen.size() + g.somreeksen.size() <= HOOGSTE_BLOKKEN)
        return;
    g.reeksen.clear();
    g.somreeksen.clear();
    leeg(g.verschillend);
    leeg(g.sommen);
    g.waarden.clear();
    g.runs.clear();
    g.lijsten.clear();
    g.paren.clear();
    ++g.ronde;
}

// The list's bytes, from a piece read before or from a new one that also holds what lies just
// after it (the lists of the next hits). Nothing when the list lies past the source or its read
// fails. The view lives until the next call.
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
    if (!gelezen && groot > *lengte) {  // the list's own read, as without the memory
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

// The run of a block's first distinct values.
template <class Waardefn>
uint64_t blok_verschillend(Lijstgeheugen& g, uint32_t reeks, uint32_t niveau, uint64_t index, const Waardefn& waarde) {
    if (auto loop = zoek(g.verschillend, reeks, niveau, index)) return *loop;
    Verschillend uit{g.laag, g.hoog, g.hoogste};
    if (niveau == 0) {
        for (uint64_t q = index * BLAD; q < (index + 1) * BLAD && !uit.vol(); ++q) uit.neem(waarde(q));
    } else {
        // The first distinct values of two halves: those of the first, then the second's new ones.
        // The first `hoogste` of a half hold enough new ones to fill up to `hoogste`.
        uit.neem_loop(g.waarden, blok_verschillend(g, reeks, niveau - 1, 2 * index, waarde));
        if (!uit.vol()) uit.neem_loop(g.waarden, blok_verschillend(g, reeks, niveau - 1, 2 * index + 1, waarde));
    }
    const uint64_t loop = bewaar(g, uit);
    zet(g.verschillend, reeks, niveau, index, loop);
    return loop;
}

template <class Somfn>
uint64_t blok_som(Lijstgeheugen& g, uint32_t reeks, uint32_t niveau, uint64_t index, const Somfn& som_op) {
    if (auto m = zoek(g.sommen, reeks, niveau, index)) return *m;
    uint64_t m = 0;
    if (niveau == 0) {
        for (uint64_t q = index * BLAD; q < (index + 1) * BLAD; ++q) m = std::max(m, som_op(q));
    } else {
        m = std::max(blok_som(g, reeks, niveau - 1, 2 * index, som_op), blok_som(g, reeks, niveau - 1, 2 * index + 1, som_op));
    }
    zet(g.sommen, reeks, niveau, index, m);
    return m;
}

}  // namespace

size_t Lijstgeheugen::Hash::operator()(const Lijstsleutel& s) const {
    return meng(meng(s.plek, s.aantal), s.breedte_en_orde);
}

size_t Lijstgeheugen::Hash::operator()(const Paarsleutel& s) const {
    return meng(meng(s.plek_a, s.plek_b), meng(s.aantal, s.breedtes_en_orde));
}

Lijstgeheugen lijstgeheugen(uint32_t laag, uint32_t hoog, size_t hoogste) {
    Lijstgeheugen g;
    g.laag = laag;
    g.hoog = hoog;
    g.hoogste = std::min(hoogste, HOOGSTE_VERSCHILLEND);
    return g;
}

std::optional<EersteWaarden> eerste_verschillende(Lijstgeheugen& g, Leesvenster& v, Waardelijst l, bool klein) {
    ruim_op(g);
    const uint64_t begin = v.basis + l.offset;
    const Lijstgeheugen::Lijstsleutel sleutel{begin, l.aantal, l.breedte << 1 | klein};
    auto antwoord = [&](uint64_t loop) {
        return EersteWaarden{std::span<const uint32_t>(g.waarden).subspan(loop_begin(loop), loop_lengte(loop)), loop};
    };
    if (auto it = g.lijsten.find(sleutel); it != g.lijsten.end()) return antwoord(it->second);
    const auto bytes = lijstbytes(g, v, l);
    if (!bytes) return std::nullopt;
    // Value q of the sequence lies at absolute q * breedte + rest; the list holds [q0, q0 + aantal).
    const uint64_t q0 = begin / l.breedte;
    const uint32_t reeks = reeks_van(g.reeksen, std::tuple(l.breedte, klein, begin % l.breedte));
    auto waarde = [&](uint64_t q) { return lees_waarde(*bytes, (q - q0) * l.breedte, l.breedte, klein); };
    Verschillend uit{g.laag, g.hoog, g.hoogste};
    per_blok(
        q0, q0 + l.aantal,
        [&](uint32_t niveau, uint64_t index) {
            const uint64_t loop = blok_verschillend(g, reeks, niveau, index, waarde);
            uit.neem_loop(g.waarden, loop);
            return !uit.vol();
        },
        [&](uint64_t q) {
            uit.neem(waarde(q));
            return !uit.vol();
        });
    const uint64_t loop = bewaar(g, uit);
    g.lijsten.emplace(sleutel, loop);
    return antwoord(loop);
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
    // Both lists are read whole, as without memory: one whose read fails gives nothing.
    const auto bytes_a = lijstbytes(g, v, a);
    if (!bytes_a) return std::nullopt;
    const auto bytes_b = lijstbytes(g, v, b);  // a's piece was just used, so it stays
    if (!bytes_b) return std::nullopt;
    const uint64_t pa = v.basis + a.offset, pb = v.basis + b.offset, n = std::min(a.aantal, b.aantal);
    const Lijstgeheugen::Paarsleutel sleutel{pa, pb, n, a.breedte << 4 | b.breedte << 1 | klein};
    if (auto it = g.paren.find(sleutel); it != g.paren.end()) return it->second;
    // Pair q: a's value at q * a.breedte + rest, b's at c0 + q * b.breedte (c0 modulo 2^64): two
    // lists that lie the same way to each other share their blocks.
    const uint64_t q0 = pa / a.breedte;
    const uint64_t c0 = pb - b.breedte * q0;
    const uint32_t reeks = reeks_van(g.somreeksen, std::tuple(a.breedte, b.breedte, klein, pa % a.breedte, c0));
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
    g.paren.emplace(sleutel, m);
    return m;
}

}  // namespace kern
