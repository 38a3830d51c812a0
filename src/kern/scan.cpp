// The scan driver: first sector, file system, quick scan on NTFS, then (on request) the deep scan.
#include "kern/scan.hpp"

#include <vector>

#include "kern/ntfs.hpp"

namespace kern {

// Results in any other state are left out, so the deep scan is not told that their places are
// known.
BekendePlekken bekende_plekken(const std::vector<Vondst>& vondsten) {
    BekendePlekken uit;
    for (const Vondst& v : vondsten)
        if (v.plek && v.staat == Staat::Goed) uit.insert(*v.plek);
    return uit;
}

std::optional<std::string> doorzoek_bron(const Bron& bron, const ScanKeuzes& keuzes, const std::atomic<bool>& stop,
                                         const ScanMelder& melder) {
    std::vector<uint8_t> sector(512, 0);
    if (auto gelezen = lees_op(bron, 0, sector); !gelezen) return toegang_melding(gelezen.error());

    std::string systeem = bestandssysteem_van(sector);
    BekendePlekken bekend;
    std::optional<NtfsVolume> volume;
    uint64_t blokgrootte = 512;
    // Numbering runs on across both scans: after three quick results, numbered 1 to 3, the deep
    // scan is handed 4.
    uint32_t teller = 1;

    if (systeem == "NTFS") {
        auto geopend = ntfs_open(bron);
        if (!geopend) {
            // A volume that can't be opened does not end the scan. The reason goes out as a
            // progress text, and a requested deep scan still runs, with 512-byte blocks and
            // without a bitmap.
            melder(Voortgang{"snel", 1000, 0, geopend.error()}, {});
        } else {
            volume = std::move(*geopend);
            blokgrootte = volume->clustergrootte;
            std::vector<Vondst> vondsten = snelle_scan(*volume, bron, keuzes.ook_bestaand, stop, melder);
            for (Vondst& v : vondsten) v.id = teller++;
            // The known places and the count must be taken before the list is moved into the
            // melder.
            bekend = bekende_plekken(vondsten);
            auto aantal = static_cast<uint32_t>(vondsten.size());
            melder(Voortgang{"snel", 1000, aantal, ""}, std::move(vondsten));
        }
    }

    if (keuzes.diep && !stop.load(std::memory_order_relaxed)) {
        // Free clusters only when asked for and the bitmap could be read; otherwise every block.
        std::optional<VrijeClusters> vrij;
        // Without an opened volume or its bitmap, vrij stays empty and the deep scan gets a null
        // pointer.
        if (keuzes.alleen_vrij && volume && volume->bitmap) vrij = VrijeClusters{*volume->bitmap, volume->clustergrootte};
        diepe_scan(bron, blokgrootte, vrij ? &*vrij : nullptr, bekend, stop, teller, melder);
    }
    return std::nullopt;
}

}  // namespace kern
