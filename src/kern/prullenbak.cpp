/*
 * Finds files that still lie in a recycle bin and turns each into a Vondst whose content is a path
 * to the bin's own copy. There are two routes: one walks the Windows bin of each drive that is not
 * a network drive and pairs index files with their items, the other walks the recycle folders near
 * a chosen folder and then its snapshots. Neither route reports an error: a folder that can't be
 * listed or an index that can't be read is skipped and the walk goes on. Results leave through the
 * melder, which takes over the list.
 */
#include "kern/prullenbak.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

#include <fmt/format.h>

#include "kern/schijven.hpp"
#include "kern/tekst.hpp"
#include "kern/versies.hpp"
#include "platform/bestand.hpp"
#include "platform/koppelpunt.hpp"
#include "platform/mappen.hpp"
#include "platform/schijfkaart.hpp"

namespace kern {

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 7> NAS_PRULLENBAKKEN{"#recycle",     "@Recycle",     ".recycle",           ".recycle.bin",
                                                       "#recycle-bin", "@Recycle Bin", "Network Trash Folder"};
// The recycle folder itself is depth 0, so a folder at depth 40 is still listed and one at 41 is
// not. This bounds the recursion of nas_prullenbak.
constexpr uint32_t GROOTSTE_DIEPTE = 40;

// An empty side gives the other side unchanged, and a root that already ends in a slash gets no
// second one: "/" and "a" give "/a".
std::string samen(const std::string& a, const std::string& b) {
    if (b.empty()) return a;
    if (a.empty()) return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

// The first bytes of a file, at most GROOTSTE_INDEX: an index file is never read whole.
std::optional<std::vector<uint8_t>> lees_begin(const std::string& pad) {
    auto bestand = platform::open_om_te_lezen(pad);
    if (!bestand) return std::nullopt;
    std::vector<uint8_t> data(GROOTSTE_INDEX);
    auto gelezen = platform::lees_vol(*bestand, 0, data.data(), data.size());
    if (!gelezen) return std::nullopt;
    // Cut to what was really read, because lees_index takes its bounds from the size.
    data.resize(*gelezen);
    return data;
}

// The former path's last component and the rest, as Windows splits "C:\Docs\brief.docx".
std::pair<std::string, std::string> naam_en_map(const std::string& pad) {
    // Both separators count. "C:\brief.docx" splits into "brief.docx" and "C:", which then becomes
    // "C:\"; a path without a separator is all name.
    auto streep = pad.find_last_of("\\/");
    if (streep == std::string::npos) return {pad, ""};
    std::string map = pad.substr(0, streep);
    if (map.size() == 2 && map[1] == ':') map += '\\';  // a drive's root keeps its backslash
    return {pad.substr(streep + 1), map};
}

int64_t seconden(int64_t tijd) { return tijd < 0 ? 0 : tijd; }

}  // namespace

std::optional<PrullenbakIndex> lees_index(Bytes data) {
    // Besides refusing short files, this keeps the unsigned subtractions of 28 and 24 below from
    // wrapping around.
    if (data.size() < 28) return std::nullopt;
    const uint64_t versie = lees_u64_le(data, 0);
    size_t begin = 0, eenheden = 0;
    if (versie == 2) {
        begin = 28;
        // The length in the file is only a claim, so it is capped by the bytes present: 128 bytes
        // of data hold at most (128 - 28) / 2 = 50 units, whatever the header says.
        eenheden = std::min<uint64_t>(lees_u32_le(data, 24), (data.size() - 28) / 2);
    } else if (versie == 1) {
        begin = 24;
        // Version 1 states no length: the path starts right after the time and is read up to 260
        // units. The zero units that fill it out are trimmed below.
        eenheden = std::min<size_t>((data.size() - 24) / 2, 260);
    } else {
        return std::nullopt;
    }
    PrullenbakIndex index;
    index.grootte = lees_u64_le(data, 8);
    const uint64_t bestandstijd = lees_u64_le(data, 16);
    // From 100-nanosecond steps since 1601 to seconds since 1970: 116,444,736,010,000,000 /
    // 10,000,000 - 11,644,473,600 = 1. Zero is kept apart, or it would come out as a date in 1601.
    index.verwijderd = bestandstijd == 0 ? 0 : static_cast<int64_t>(bestandstijd / 10'000'000) - 11'644'473'600LL;
    index.pad = utf16le_naar_utf8(data.subspan(begin, eenheden * 2));
    while (!index.pad.empty() && index.pad.back() == '\0') index.pad.pop_back();
    return index;
}

void lees_prullenbakken(const ScanMelder& melder) {
    std::vector<Vondst> uit;
    for (const auto& schijf : schijven_lijst()) {
        if (schijf.soort == "netwerk") continue;
        auto station = platform::station(schijf.letter);
        // With an empty root, samen would return the bare name "$Recycle.Bin", a path relative to
        // the working directory.
        if (!station || station->wortel.empty()) continue;
        // Nothing is read through a link: the bin, the user folders and the index files must be real.
        const std::string bak = samen(station->wortel, "$Recycle.Bin");
        if (!platform::is_echte_map(bak)) continue;
        auto gebruikers = platform::lijst_items(bak);
        if (!gebruikers) continue;
        for (const auto& gebruiker : *gebruikers) {
            if (!gebruiker.is_map) continue;
            const std::string map = samen(bak, gebruiker.naam);
            auto items = platform::lijst_items(map);
            if (!items) continue;
            for (const auto& item : *items) {
                if (item.naam.size() < 2 || item.naam.compare(0, 2, "$I") != 0 || item.is_koppeling) continue;
                auto data = lees_begin(samen(map, item.naam));
                if (!data) continue;
                auto index = lees_index(*data);
                if (!index) continue;
                // The pair differs only in its second character: "$IABC123.docx" describes
                // "$RABC123.docx". An index whose partner is gone has nothing to restore and is
                // dropped.
                const std::string r_pad = samen(map, "$R" + item.naam.substr(2));
                if (!platform::bestaat(r_pad)) continue;
                const bool is_map = platform::is_echte_map(r_pad);
                auto [naam, oude_map] = naam_en_map(index->pad);
                Vondst v;
                v.naam = naam;
                v.map = oude_map;
                // A deleted folder becomes one result with "map" as its extension; the files
                // inside it are not listed here.
                v.ext = is_map ? "map" : extensie_van(naam);
                v.opm = is_map ? "map uit de prullenbak" : "verwijderd op deze datum";
                v.soort = soort_van(v.ext);
                v.inhoud = Pad{r_pad};
                v.grootte = index->grootte;
                v.gewijzigd = index->verwijderd;
                v.staat = Staat::Goed;
                v.herkomst = Herkomst::Prullenbak;
                v.intact = 100;
                uit.push_back(std::move(v));
            }
        }
    }
    // Sent once after all drives, also when nothing was found.
    melder(Voortgang{"prullenbak", 1000, 0, ""}, std::move(uit));
}

void nas_prullenbak(const std::string& map, const std::string& grondmap, const std::string& label,
                    std::vector<Vondst>& uit, const std::atomic<bool>& stop, uint32_t diepte) {
    // The flag is read on entering a folder: after a stop no further folder is listed, but the
    // remaining files of the current one are still added.
    if (diepte > GROOTSTE_DIEPTE || stop.load()) return;
    auto items = platform::lijst_items(map);
    if (!items) return;
    for (const auto& item : *items) {
        const std::string pad = samen(map, item.naam);
        if (item.is_map) {
            nas_prullenbak(pad, grondmap, label, uit, stop, diepte + 1);
            continue;
        }
        // Files, and links of every kind: a link is one result, never followed.
        Vondst v;
        // Only the shown name is made valid UTF-8. The path in v.inhoud keeps the name as listed,
        // since it has to open the file.
        v.naam = geldige_utf8(item.naam);
        // Handled apart because the relative path of a folder to itself is ".", which would end up
        // in the shown path.
        if (map == grondmap) {
            v.map = label;
        } else {
            // For grondmap "/nas/#recycle" and map "/nas/#recycle/a/b" this gives "a/b", shown as
            // label\a\b.
            std::string relatief = fs::path(map).lexically_relative(grondmap).string();
            std::replace(relatief.begin(), relatief.end(), '/', '\\');
            v.map = fmt::format("{}\\{}", label, geldige_utf8(relatief));
        }
        v.ext = extensie_van(v.naam);
        v.soort = soort_van(v.ext);
        v.opm = "prullenbak van de NAS";
        v.inhoud = Pad{pad};
        v.grootte = item.grootte;
        v.gewijzigd = seconden(item.gewijzigd);
        v.staat = Staat::Goed;
        v.herkomst = Herkomst::Prullenbak;
        v.intact = 100;
        uit.push_back(std::move(v));
    }
}

MapScanTelling doorzoek_map(const std::string& pad, const std::atomic<bool>& stop, const ScanMelder& melder) {
    // The folder and its parent; the root of a drive or mount (a share's root) has none.
    std::vector<std::string> wortels{pad};
    fs::path normaal = fs::path(pad).lexically_normal();
    // "/mnt/foto/" has an empty last component, and its parent_path is merely "/mnt/foto".
    // Dropping the slash first makes the next parent "/mnt".
    if (normaal.has_relative_path() && normaal.filename().empty()) normaal = normaal.parent_path();
    const bool is_wortel = normaal == normaal.root_path() || platform::is_koppelpunt(pad);
    if (!is_wortel && normaal.has_parent_path() && normaal.parent_path() != normaal)
        wortels.push_back(normaal.parent_path().string());

    MapScanTelling telling;
    size_t gevonden = 0;
    for (const auto& wortel : wortels) {
        for (const char* naam : NAS_PRULLENBAKKEN) {
            // A recycle folder that is a link is not walked: its files would be read through it.
            const std::string kandidaat = samen(wortel, naam);
            if (!platform::is_echte_map(kandidaat)) continue;
            ++telling.prullenbakken;
            std::vector<Vondst> lijst;
            nas_prullenbak(kandidaat, kandidaat, fmt::format("{}\\{}", wortel, naam), lijst, stop, 0);
            // Counted before the list is moved into the melder. The total runs on over all recycle
            // folders, so each report shows the sum so far.
            gevonden += lijst.size();
            melder(Voortgang{"versies", 300, static_cast<uint32_t>(std::min<size_t>(gevonden, UINT32_MAX)),
                             fmt::format("prullenbak {}", naam)},
                   std::move(lijst));
        }
    }
    // The snapshots are looked up with the same roots as the recycle folders, so the parent takes
    // part only when it was added above.
    auto kopieen = zoek_momentopnamen(pad, wortels);
    KopieWandeling staat;
    for (const auto& kopie : kopieen) doorloop_schaduwkopie(kopie, "", pad, pad, staat, stop, melder);
    telling.momentopnamen = kopieen.size();
    return telling;
}

}  // namespace kern
