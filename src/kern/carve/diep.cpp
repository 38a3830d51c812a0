#include "kern/carve/diep.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

#include <fmt/format.h>

#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

using Klok = std::chrono::steady_clock;

constexpr uint64_t KLEINSTE_PROEF = 32;
constexpr uint64_t GROOTSTE_PROEF = 64;
constexpr auto MELD_INTERVAL = std::chrono::milliseconds(400);

// The recognisers by the first byte of a block: random data asks at most one or two of them.
const std::array<std::vector<const Herkenner*>, 256>& per_eerste_byte() {
    static const auto index = [] {
        std::array<std::vector<const Herkenner*>, 256> uit;
        for (const Herkenner* h : herkenners())
            for (char c : h->eerste_bytes) uit[static_cast<uint8_t>(c)].push_back(h);
        return uit;
    }();
    return index;
}

const Herkenner* herken(Bytes probe) {
    for (const Herkenner* h : per_eerste_byte()[probe[0]])
        if (h->handtekening(probe)) return h;
    return nullptr;
}

bool blok_is_vrij(const VrijeClusters& vrij, uint64_t offset) {
    uint64_t cluster = offset / vrij.clustergrootte;
    uint64_t byte = cluster / 8;
    return byte < vrij.bitmap.size() && (vrij.bitmap[static_cast<size_t>(byte)] >> (cluster % 8) & 1) == 0;
}

uint32_t promille_van(uint64_t positie, uint64_t lengte) {
    if (lengte == 0) return 1000;
    auto deel = static_cast<unsigned __int128>(std::min(positie, lengte)) * 1000 / lengte;
    return static_cast<uint32_t>(deel);
}

}  // namespace

uint64_t geklemde_blokgrootte(uint64_t blokgrootte) { return std::clamp(blokgrootte, KLEINSTE_BLOK, GROOTSTE_BLOK); }

uint64_t leesgrootte_voor(uint64_t blokgrootte) {
    uint64_t blok = geklemde_blokgrootte(blokgrootte);
    return LEESGROOTTE - LEESGROOTTE % blok;
}

std::string_view diepe_map(Soort soort) {
    switch (soort) {
        case Soort::Foto: return "\\Diepe scan\\Foto's";
        case Soort::Document: return "\\Diepe scan\\Documenten";
        case Soort::Video: return "\\Diepe scan\\Video";
        case Soort::Muziek: return "\\Diepe scan\\Muziek";
        case Soort::Archief: return "\\Diepe scan\\Archieven";
        case Soort::Ontwerp: return "\\Diepe scan\\Ontwerp";
        case Soort::Overig: break;
    }
    return "\\Diepe scan\\Overig";
}

std::string plek_tekst(uint64_t plek) {
    // The fixed form: fmt's "{:.1}" alone is the general form and would print 1e+03.
    constexpr uint64_t GIB = 1073741824;
    if (plek < GIB) return fmt::format("gevonden op {:.1f} MB", static_cast<double>(plek) / 1048576.0);
    return fmt::format("gevonden op {:.1f} GB", static_cast<double>(plek) / static_cast<double>(GIB));
}

Vondst diepe_vondst(uint64_t plek, const Treffer& treffer, uint32_t volgnummer) {
    std::string hoofd = treffer.woord;
    for (char& c : hoofd)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    Vondst v;
    v.plek = plek;
    v.naam = fmt::format("{}_{:05}.{}", hoofd, volgnummer, treffer.woord);
    v.soort = soort_van(treffer.woord);
    v.map = std::string(diepe_map(v.soort));
    v.ext = treffer.woord;
    v.opm = plek_tekst(plek);
    v.inhoud = Reeks{plek, treffer.lengte};
    v.grootte = treffer.lengte;
    v.gewijzigd = 0;
    v.id = 0;
    v.staat = Staat::Onbekend;
    v.herkomst = Herkomst::Diep;
    v.intact = 0;
    return v;
}

void meld_partij(uint32_t& teller, const ScanMelder& melder, Voortgang voortgang, std::span<const Vondst> partij) {
    std::vector<Vondst> kopieen;
    kopieen.reserve(partij.size());
    for (const Vondst& v : partij) {
        kopieen.push_back(kloon_vondst(v));
        kopieen.back().id = teller++;
    }
    melder(std::move(voortgang), std::move(kopieen));
}

std::vector<Vondst> diepe_scan(const Bron& bron, uint64_t blokgrootte, const VrijeClusters* vrij,
                               const BekendePlekken& bekend, const std::atomic<bool>& stop, uint32_t& teller,
                               const ScanMelder& melder) {
    const uint64_t blok = geklemde_blokgrootte(blokgrootte);
    const uint64_t leesgrootte = leesgrootte_voor(blok);
    const uint64_t lengte = bron.lengte;
    if (vrij && (vrij->bitmap.empty() && vrij->clustergrootte == 0)) vrij = nullptr;
    // A bitmap without a usable cluster size cannot tell any block free.
    const bool alleen_vrij = vrij != nullptr;
    const bool geen_vrij_mogelijk = alleen_vrij && vrij->clustergrootte == 0;

    std::vector<uint8_t> buffer(static_cast<size_t>(leesgrootte), 0);
    std::vector<Vondst> vondsten;
    std::map<std::string, uint32_t, std::less<>> tellers;
    ZoekGeheugen geheugen;
    uint64_t positie = 0;
    bool overslaan = false;
    uint64_t overslaan_tot = 0;
    uint32_t onleesbaar = 0;
    size_t gemeld = 0;
    auto laatste_melding = Klok::now();

    auto meld = [&](uint32_t promille) {
        Voortgang v{"diep", promille, static_cast<uint32_t>(vondsten.size()),
                    onleesbaar > 0 ? fmt::format("{} onleesbare blokken overgeslagen", onleesbaar) : std::string()};
        meld_partij(teller, melder, std::move(v), std::span<const Vondst>(vondsten).subspan(gemeld));
        gemeld = vondsten.size();
    };

    while (positie < lengte && !stop.load(std::memory_order_relaxed)) {
        const uint64_t rest = lengte - positie;
        const uint64_t blokken = std::min(leesgrootte / blok, rest / blok + (rest % blok != 0));
        auto gekozen = [&](uint64_t i) { return !alleen_vrij || (!geen_vrij_mogelijk && blok_is_vrij(*vrij, positie + i * blok)); };

        bool iets = !alleen_vrij;
        for (uint64_t i = 0; !iets && i < blokken; ++i) iets = gekozen(i);

        if (iets) {
            overslaan = false;
            auto stuk = std::span<uint8_t>(buffer).first(static_cast<size_t>(std::min(leesgrootte, rest)));
            GatenLezing lezing = lees_met_gaten(bron, positie, stuk);
            onleesbaar += lezing.slecht;
            const uint64_t gelezen = lezing.gedekt;

            for (uint64_t i = 0; i < blokken; ++i) {
                const uint64_t off = i * blok;
                if (off + KLEINSTE_PROEF > gelezen) break;
                const uint64_t h = positie + off;
                if (overslaan && h < overslaan_tot) continue;
                if (!gekozen(i)) continue;
                Bytes probe(buffer.data() + off, static_cast<size_t>(std::min(GROOTSTE_PROEF, gelezen - off)));
                const Herkenner* herkenner = herken(probe);
                if (!herkenner) continue;
                if (!bekend.empty() && bekend.contains(h)) continue;
                Leesvenster venster = venster_op(bron, h, &geheugen);
                auto treffer = herkenner->lengte(venster);
                if (!treffer || treffer->lengte == 0) continue;
                auto einde = som(h, treffer->lengte);
                if (!einde || *einde > lengte) continue;
                uint32_t volgnummer = ++tellers[treffer->woord];
                vondsten.push_back(diepe_vondst(h, *treffer, volgnummer));
                if (treffer->lengte < GROTE_VONDST) {
                    overslaan_tot = *einde + (blok - *einde % blok) % blok;
                    overslaan = true;
                }
            }
        }

        uint64_t volgende = som(positie, leesgrootte).value_or(lengte);
        if (iets && overslaan) volgende = std::max(volgende, overslaan_tot);
        positie = volgende;

        auto nu = Klok::now();
        if (nu - laatste_melding > MELD_INTERVAL || positie >= lengte) {
            meld(promille_van(positie, lengte));
            laatste_melding = nu;
        }
    }
    if (gemeld < vondsten.size()) meld(1000);
    return vondsten;
}

}  // namespace kern
