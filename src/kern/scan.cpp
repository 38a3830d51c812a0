// The scan driver: first sector, file system, quick scan on NTFS, then (on request) the deep scan.
#include "kern/scan.hpp"

#include <vector>

#include "kern/ntfs.hpp"

namespace kern {

BekendePlekken bekende_plekken(const std::vector<Vondst>& vondsten) {
    BekendePlekken uit;
    for (const Vondst& v : vondsten)
        if (v.plek && v.staat == Staat::Goed) uit.insert(*v.plek);
    return uit;
}

std::optional<std::string> doorzoek_bron(const Bron& bron, bool diep, bool alleen_vrij, bool ook_bestaand,
                                         const std::atomic<bool>& stop, const ScanMelder& melder) {
    std::vector<uint8_t> sector(512, 0);
    if (auto gelezen = lees_op(bron, 0, sector); !gelezen) return toegang_melding(gelezen.error());

    std::string systeem = bestandssysteem_van(sector);
    BekendePlekken bekend;
    std::optional<NtfsVolume> volume;
    uint64_t blokgrootte = 512;
    uint32_t teller = 1;

    if (systeem == "NTFS") {
        auto geopend = ntfs_open(bron);
        if (!geopend) {
            melder(Voortgang{"snel", 1000, 0, geopend.error()}, {});
        } else {
            volume = std::move(*geopend);
            blokgrootte = volume->clustergrootte;
            std::vector<Vondst> vondsten = snelle_scan(*volume, bron, ook_bestaand, stop, melder);
            for (Vondst& v : vondsten) v.id = teller++;
            bekend = bekende_plekken(vondsten);
            auto aantal = static_cast<uint32_t>(vondsten.size());
            melder(Voortgang{"snel", 1000, aantal, ""}, std::move(vondsten));
        }
    }

    // The deep scan goes here: with diep set and the stop flag not set, it scans bron with
    // blokgrootte, the volume as its free-cluster limit only when alleen_vrij is set and the volume's
    // bitmap was loaded, the known places, the stop flag, teller and the melder.
    (void)diep;
    (void)alleen_vrij;
    (void)blokgrootte;
    (void)teller;
    return std::nullopt;
}

}  // namespace kern
