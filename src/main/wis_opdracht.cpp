// wis: the remnants of chosen results of the current scan wiped, on the scanned drive or inside the
// scanned image copy; recycle-bin entries destroyed as files. Wiped results leave the list.
#include <algorithm>
#include <functional>
#include <set>

#include "kern/bron.hpp"
#include "kern/veilig.hpp"
#include "kern/wis.hpp"
#include "lezers.hpp"
#include "opdrachten.hpp"
#include "taken.hpp"
#include "wis_opdracht.hpp"

namespace norvi {

namespace {

using json = nlohmann::json;

const std::string BEZIG = "Wacht tot de scan of het herstellen klaar is.";

// Holds the task slot for the length of the wipe, so that no restore, destroy or free-space wipe
// reads or writes the volume meanwhile.
struct SlotHouder {
    std::atomic<bool>& slot;
    ~SlotHouder() { geef_slot_vrij(slot); }
};

// A source opened anew after the wipe, narrowed to the window the scan had chosen.
std::optional<kern::Bron> heropend(tl::expected<kern::Bron, kern::OsFout> open, const std::optional<kern::Bron>& oud) {
    if (!open) return std::nullopt;
    if (!oud || (oud->begin == 0 && oud->lengte == open->lengte)) return std::move(*open);
    return kern::bron_venster(*open, oud->begin, oud->lengte);
}

}  // namespace

tl::expected<kern::WisVerslag, std::string> wis_met_bron_eruit(
    Toestand& t, uint64_t generatie, const std::function<tl::expected<kern::WisVerslag, std::string>()>& wis,
    const std::function<tl::expected<kern::Bron, kern::OsFout>()>& open) {
    auto oud = t.scan_bron.met([&](std::optional<kern::Bron>& b) {
        if (t.scan_generatie.load() != generatie) return std::optional<kern::Bron>{};
        return std::exchange(b, std::nullopt);
    });
    // The window only is kept; dropping the source closes the scan's handle when nobody else holds it.
    std::optional<kern::Bron> venster;
    if (oud) {
        venster = kern::Bron{};
        venster->begin = oud->begin;
        venster->lengte = oud->lengte;
        oud.reset();
    }
    auto verslag = wis();
    auto nieuw = heropend(open(), venster);
    t.scan_bron.met([&](std::optional<kern::Bron>& b) {
        if (t.scan_generatie.load() == generatie) b = std::move(nieuw);
    });
    return verslag;
}

void verwijder_gewiste(Toestand& t, uint64_t generatie, const std::vector<uint32_t>& ids) {
    if (ids.empty()) return;
    std::set<uint32_t> weg(ids.begin(), ids.end());
    t.vondsten.met([&](std::vector<kern::Vondst>& lijst) {
        // A list of a newer scan has other results under the same ids: it is left alone.
        if (t.scan_generatie.load() != generatie) return;
        std::erase_if(lijst, [&](const kern::Vondst& v) { return weg.count(v.id) > 0; });
    });
}

Uitslag opdracht_wis(const Omgeving& omgeving, const Oproep& oproep) {
    Lezer lezer(oproep);
    auto ids = lezer.verplicht<std::vector<uint32_t>>("ids");
    if (!ids) return tl::unexpected(ids.error());
    auto passen = lezer.verplicht<uint32_t>("passen");
    if (!passen) return tl::unexpected(passen.error());
    auto& t = *omgeving.toestand;

    // The generation is read before the scan slot: a scan that starts after this point bumps it, one
    // that had started holds the slot until its list is complete.
    uint64_t generatie = t.scan_generatie.load();
    if (t.scan_bezig.load() || !claim_slot(t.taak_bezig)) return tl::unexpected(BEZIG);
    SlotHouder houder{t.taak_bezig};
    uint32_t n = std::clamp<uint32_t>(*passen, 1, 7);

    auto gekozen = kies_vondsten(t, *ids);
    std::vector<kern::Vondst> bak, volume;
    for (auto& v : gekozen) (v.herkomst == kern::Herkomst::Prullenbak ? bak : volume).push_back(std::move(v));

    kern::WisVerslag r = kern::vernietig_prullenbak(bak, n);
    std::erase_if(volume, [&](const kern::Vondst& v) {
        if (v.herkomst != kern::Herkomst::Versie && v.herkomst != kern::Herkomst::Bestaand) return false;
        r.overgeslagen.emplace_back(v.naam, "alleen-lezen");
        return true;
    });

    if (!volume.empty()) {
        auto letter = t.scan_bron.met([](const std::optional<kern::Bron>& b) { return b ? b->letter : std::nullopt; });
        auto kopie = t.kopie_pad.kopie();
        tl::expected<kern::WisVerslag, std::string> uitkomst =
            tl::unexpected(std::string("Wissen kan alleen op een schijf met een letter of in een schijfkopie."));
        if (letter) {
            uitkomst = wis_met_bron_eruit(
                t, generatie, [&] { return kern::wis_op_schijf(*letter, volume, n); },
                [&] { return kern::open_schijf(*letter); });
        } else if (kopie) {
            uitkomst = wis_met_bron_eruit(
                t, generatie, [&] { return kern::wis_in_kopie(*kopie, volume, n); },
                [&] { return kern::open_kopie(*kopie); });
        }
        if (uitkomst) {
            kern::verslag_samenvoegen(r, std::move(*uitkomst));
        } else {
            if (r.gewist == 0) return tl::unexpected(uitkomst.error());
            r.overgeslagen.emplace_back("\u2026", uitkomst.error());
        }
    }

    verwijder_gewiste(t, generatie, r.gewiste_ids);
    return wis_verslag_json(r);
}

}  // namespace norvi
