#include "kern/carve/diep.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>

#include <fmt/format.h>

#include "kern/carve/herkenners.hpp"
#include "kern/carve/leesploeg.hpp"

namespace kern {

namespace {

using Klok = std::chrono::steady_clock;

constexpr uint64_t KLEINSTE_PROEF = 32;
constexpr uint64_t GROOTSTE_PROEF = 64;
constexpr auto MELD_INTERVAL = std::chrono::milliseconds(400);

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
                               const ScanMelder& melder, unsigned lezers) {
    const uint64_t blok = geklemde_blokgrootte(blokgrootte);
    const uint64_t leesgrootte = leesgrootte_voor(blok);
    const uint64_t lengte = bron.lengte;
    const bool alleen_vrij = vrij != nullptr;
    // A bitmap without a usable cluster size cannot tell any block free.
    const bool geen_vrij_mogelijk = alleen_vrij && vrij->clustergrootte == 0;

    std::vector<Vondst> vondsten;
    std::map<std::string, uint32_t, std::less<>> tellers;
    ZoekGeheugen geheugen;
    std::vector<uint8_t> vensteropslag;  // reused by the window of each hit, which starts empty
    uint64_t positie = 0;
    bool overslaan = false;
    uint64_t overslaan_tot = 0;
    // The end of the last large file found: no other large file starts inside the bytes it claims
    // (a sparse or crafted stretch would otherwise give one such file per block), while the small
    // files inside it are still found.
    uint64_t groot_tot = 0;
    uint32_t onleesbaar = 0;
    size_t gemeld = 0;
    auto laatste_melding = Klok::now();

    auto meld = [&](uint32_t promille, std::string tekst) {
        Voortgang v{"diep", promille, static_cast<uint32_t>(vondsten.size()), std::move(tekst)};
        meld_partij(teller, melder, std::move(v), std::span<const Vondst>(vondsten).subspan(gemeld));
        gemeld = vondsten.size();
    };

    auto blokken_op = [&](uint64_t p) {
        const uint64_t rest = lengte - p;
        return std::min(leesgrootte / blok, rest / blok + (rest % blok != 0));
    };
    auto gekozen_op = [&](uint64_t p, uint64_t i) {
        return !alleen_vrij || (!geen_vrij_mogelijk && blok_is_vrij(*vrij, p + i * blok));
    };
    // Whether the read at p is made at all: some block of it is to be probed.
    auto wordt_gelezen = [&](uint64_t p) {
        bool iets = !alleen_vrij;
        for (uint64_t i = 0, n = blokken_op(p); !iets && i < n; ++i) iets = gekozen_op(p, i);
        return iets;
    };
    Leesploeg ploeg(bron, blok, leesgrootte, lezers);

    while (positie < lengte && !stop.load(std::memory_order_relaxed)) {
        auto gekozen = [&](uint64_t i) { return gekozen_op(positie, i); };
        const bool iets = wordt_gelezen(positie);

        if (iets) {
            overslaan = false;
            const Leesronde& ronde = ploeg.lees(positie);
            onleesbaar += ronde.slecht;
            const uint8_t* buffer = ronde.buffer();
            const uint64_t binnen = ronde.binnen;  // bytes from positie on that arrived
            const uint32_t slecht_hier = ronde.slecht;

            // One block start at buffer offset off, whose probe window is `venster` bytes long, and
            // whose first two bytes can begin a signature; the signature test itself was mostly made
            // by the thread that read the block.
            auto probeer = [&](const Kandidaat& k, uint64_t off, uint64_t venster) {
                const uint64_t h = positie + off;
                if (overslaan && h < overslaan_tot) return;
                if (!gekozen(k.blok)) return;
                const Herkenner* herkenner =
                    k.getest ? k.herkenner : herken(Bytes(buffer + off, static_cast<size_t>(venster)));
                if (!herkenner) return;
                if (!bekend.empty() && bekend.contains(h)) return;
                Leesvenster lv = venster_op(bron, h, &geheugen);
                lv.bytes = std::move(vensteropslag);  // the memory of the previous hit's window
                lv.bytes.clear();
                // What this read brought in from the hit on serves the rule's first reads, as long
                // as every piece of it could be read (else the rule reads, and fails, for itself).
                if (slecht_hier == 0) lv.voorraad = Bytes(buffer + off, static_cast<size_t>(binnen - off));
                auto treffer = herkenner->lengte(lv);
                vensteropslag = std::move(lv.bytes);
                if (!treffer || treffer->lengte == 0) return;
                auto einde = som(h, treffer->lengte);
                if (!einde || *einde > lengte) return;
                const bool groot = treffer->lengte >= GROTE_VONDST;
                if (groot && h < groot_tot) return;
                if (groot) groot_tot = *einde;
                uint32_t volgnummer = ++tellers[treffer->woord];
                vondsten.push_back(diepe_vondst(h, *treffer, volgnummer));
                if (!groot) {
                    overslaan_tot = *einde + (blok - *einde % blok) % blok;
                    overslaan = true;
                }
            };

            // The read brought the block starts that may hold a signature; they are probed in order, so
            // the bytes, the probe windows and the results are those of one read.
            for (const Kandidaat& k : ronde.kandidaten) {
                const uint64_t off = k.blok * blok;
                if (off + KLEINSTE_PROEF > binnen) break;
                probeer(k, off, std::min(GROOTSTE_PROEF, binnen - off));
            }
        }

        uint64_t volgende = som(positie, leesgrootte).value_or(lengte);
        if (iets && overslaan) volgende = std::max(volgende, overslaan_tot);
        positie = volgende;

        auto nu = Klok::now();
        if (std::chrono::duration_cast<std::chrono::milliseconds>(nu - laatste_melding) > MELD_INTERVAL ||
            positie >= lengte) {
            meld(promille_van(positie, lengte),
                 onleesbaar > 0 ? fmt::format("{} onleesbare blokken overgeslagen", onleesbaar) : std::string());
            laatste_melding = nu;
        }
    }
    // After a stop: what was found but not yet sent, in a report that says nothing more.
    if (gemeld < vondsten.size()) meld(1000, std::string());
    return vondsten;
}

}  // namespace kern
