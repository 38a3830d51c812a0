/*
 * Finds files that survive in older copies of a drive or share but are gone from the live folder.
 * Copies come either from a text listing of shadow copies or from snapshots on a network share,
 * and both routes end in the same record: a root path, a name and a time. Each list is sorted
 * newest first, and that order matters, because the folder walk keeps one shared state across
 * copies and reports a path from the first copy that has it. Finds go out through the callback
 * folder by folder and are also kept in that state.
 */
#include "kern/versies.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include <fmt/format.h>

#include "kern/tekst.hpp"
#include "platform/mappen.hpp"
#include "platform/momentopnamen.hpp"
#include "platform/opslag.hpp"
#include "platform/schijfkaart.hpp"
#include "platform/tijd.hpp"

namespace kern {

namespace fs = std::filesystem;

namespace {

// System folders whose old states are of no use to the user (compared lower-cased).
const std::set<std::string, std::less<>> OVERGESLAGEN_MAPPEN{
    "windows",      "appdata",       "recovery",           "msocache",    "programdata",   "$recycle.bin",
    "$windows.~bt", "$windows.~ws",  "node_modules",       "program files", "program files (x86)",
    "system volume information"};

// An empty side adds no separator, so a relative path stays relative and an empty rest leaves the
// root as it was. A slash at the end of the first part is reused: "x/" and "y" give "x/y".
std::string samen(const std::string& a, const std::string& b) {
    if (b.empty()) return a;
    if (a.empty()) return b;
    return a.back() == '/' ? a + b : a + "/" + b;
}

// The display form of a relative path: "\" between its parts.
std::string met_backslashes(std::string tekst) {
    std::replace(tekst.begin(), tekst.end(), '/', '\\');
    return tekst;
}

std::string zonder_slot_backslashes(std::string tekst) {
    while (!tekst.empty() && tekst.back() == '\\') tekst.pop_back();
    return tekst;
}

// One optional sign, then digits only. from_chars takes a "-" itself, so a "-" after a "+" that was
// already taken off would be a second sign.
std::optional<int64_t> lees_getal(std::string_view tekst) {
    if (!tekst.empty() && tekst[0] == '+') {
        tekst.remove_prefix(1);
        if (!tekst.empty() && tekst[0] == '-') return std::nullopt;
    }
    if (tekst.empty()) return std::nullopt;
    int64_t waarde = 0;
    auto [eind, fout] = std::from_chars(tekst.data(), tekst.data() + tekst.size(), waarde);
    // Text left over after the digits ("12a") fails the end check, and a number too large for 64
    // bits fails the error check; both give nothing instead of a partial value.
    if (fout != std::errc() || eind != tekst.data() + tekst.size()) return std::nullopt;
    return waarde;
}

std::string trim(std::string_view tekst) {
    auto wit = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!tekst.empty() && wit(tekst.front())) tekst.remove_prefix(1);
    while (!tekst.empty() && wit(tekst.back())) tekst.remove_suffix(1);
    return std::string(tekst);
}

}  // namespace

std::string kopie_datum(int64_t tijd) {
    int64_t dagen = tijd / 86400;
    // Division rounds toward zero, so a time before 1970 needs one day less: -1 gives day 0 with
    // remainder -1, which must become day -1, 31-12-1969.
    if (tijd % 86400 < 0) --dagen;
    auto d = platform::datum_van_dag(dagen);
    return fmt::format("{:02}-{:02}-{}", d.dag, d.maand, d.jaar);
}

// Expects lines of three fields split by "|": volume, device path, time. The caller must pass the
// volume in lower case, since only the field from the line is lowered here. Lines with another
// number of fields, blank ones included, are skipped; an unreadable time becomes 0 and the copy is
// kept.
std::vector<Schaduwkopie> lees_schaduwkopie_regels(std::string_view uitvoer, std::string_view volume) {
    const std::string tekst = geldige_utf8(uitvoer);
    std::vector<Schaduwkopie> uit;
    size_t begin = 0;
    while (begin <= tekst.size()) {
        size_t eind = tekst.find('\n', begin);
        if (eind == std::string::npos) eind = tekst.size();
        std::string_view regel(tekst.data() + begin, eind - begin);
        if (!regel.empty() && regel.back() == '\r') regel.remove_suffix(1);
        std::string schoon = trim(regel);
        std::vector<std::string> delen;
        size_t p = 0;
        while (true) {
            size_t streep = schoon.find('|', p);
            delen.push_back(schoon.substr(p, streep == std::string::npos ? std::string::npos : streep - p));
            if (streep == std::string::npos) break;
            p = streep + 1;
        }
        if (delen.size() == 3 && kleine_letters(delen[0]) == volume) {
            // The copy's tree is read from the device path; joined with "/" here, not Windows' "\".
            uit.push_back(Schaduwkopie{delen[1] + "/", "", lees_getal(delen[2]).value_or(0)});
        }
        if (eind == tekst.size()) break;
        begin = eind + 1;
    }
    return uit;
}

// Turns a token into seconds since 1970, or 0 when it can't be read. "@GMT-2024.03.01-12.00.00"
// gives 19783 days, so 19783 * 86400 + 43200 = 1709294400. Pieces that are not whole numbers are
// dropped, and exactly six must remain.
int64_t gmt_tijd(std::string_view token) {
    if (token.substr(0, 5) != "@GMT-") return 0;
    std::string_view rest = token.substr(5);
    std::vector<int64_t> getallen;
    size_t p = 0;
    while (p <= rest.size()) {
        size_t eind = rest.find_first_of(".-", p);
        if (eind == std::string_view::npos) eind = rest.size();
        std::string_view stuk = rest.substr(p, eind - p);
        if (!stuk.empty()) {
            int64_t waarde = 0;
            auto [e, fout] = std::from_chars(stuk.data(), stuk.data() + stuk.size(), waarde);
            if (fout == std::errc() && e == stuk.data() + stuk.size()) getallen.push_back(waarde);
        }
        if (eind == rest.size()) break;
        p = eind + 1;
    }
    if (getallen.size() != 6) return 0;
    auto [jaar, maand, dag, uur, minuut, seconde] =
        std::tuple{getallen[0], getallen[1], getallen[2], getallen[3], getallen[4], getallen[5]};
    // Absurd fields give no time rather than an overflow.
    if (jaar < -100000 || jaar > 100000 || maand < 1 || maand > 12 || dag < 1 || dag > 31 || uur < 0 || uur > 23 ||
        minuut < 0 || minuut > 59 || seconde < 0 || seconde > 60)
        return 0;
    return platform::dagen_sinds_1970(jaar, static_cast<unsigned>(maand), static_cast<unsigned>(dag)) * 86400 +
           uur * 3600 + minuut * 60 + seconde;
}

std::vector<std::string> smb_tokens(Bytes antwoord) {
    std::vector<std::string> uit;
    // Without this check the subtraction of 12 below would wrap around for a short answer.
    if (antwoord.size() < 12) return uit;
    // The length the answer states is capped at the bytes really present, so an overstated one
    // can't read past the end.
    const uint64_t grootte = std::min<uint64_t>(lees_u32_le(antwoord, 8), antwoord.size() - 12);
    const std::string tekst = utf16le_naar_utf8(antwoord.subspan(12, static_cast<size_t>(grootte)));
    size_t begin = 0;
    while (begin <= tekst.size()) {
        size_t eind = tekst.find('\0', begin);
        if (eind == std::string::npos) eind = tekst.size();
        std::string stuk = tekst.substr(begin, eind - begin);
        // The names are separated by NUL characters; the empty pieces that closing NULs leave
        // behind fail this test.
        if (stuk.size() > 4 && stuk.rfind("@GMT-", 0) == 0) uit.push_back(std::move(stuk));
        if (eind == tekst.size()) break;
        begin = eind + 1;
    }
    return uit;
}

std::vector<Schaduwkopie> zoek_momentopnamen(const std::string& map, const std::vector<std::string>& wortels) {
    std::vector<Schaduwkopie> uit;
    if (auto antwoord = platform::smb_momentopnamen_vraag(map)) {
        for (auto& token : smb_tokens(*antwoord)) {
            int64_t tijd = gmt_tijd(token);
            uit.push_back(Schaduwkopie{samen(map, token), token, tijd});
        }
    }
    for (const auto& wortel : wortels) {
        const std::string snapshot = samen(wortel, "#snapshot");
        auto items = platform::lijst_items(snapshot);
        if (!items) continue;
        // The scanned folder below this root; nothing when it does not lie below it.
        std::string relatief;
        // Compared as text, without touching the disk, so links are not resolved. Root "/mnt/nas"
        // with folder "/mnt/nas/foto" gives "foto"; the root itself gives ".", which leaves the
        // relative part empty.
        fs::path w = fs::path(wortel).lexically_normal(), m = fs::path(map).lexically_normal();
        auto rel = m.lexically_relative(w);
        if (!rel.empty() && rel != "." && *rel.begin() != "..") relatief = rel.string();
        for (const auto& item : *items) {
            // A link among the snapshots is not a snapshot: nothing is read through links.
            const std::string pad = samen(snapshot, item.naam);
            if (!item.is_map) continue;
            // These carry a name but no time; the 0 places them after the dated copies.
            uit.push_back(Schaduwkopie{samen(pad, relatief), geldige_utf8(item.naam), 0});
        }
    }
    // Stable, so copies with equal times, such as all those with 0, keep the order in which they
    // were found.
    std::stable_sort(uit.begin(), uit.end(), [](const Schaduwkopie& a, const Schaduwkopie& b) { return a.tijd > b.tijd; });
    return uit;
}

// The relative path is applied to both the copy and the live folder, so the two are compared at
// the same place. Subfolders are walked during the loop, which means their finds are reported
// before those of the folder itself.
void doorloop_schaduwkopie(const Schaduwkopie& kopie, const std::string& relatief, const std::string& levend,
                           const std::string& weergave, KopieWandeling& staat, const std::atomic<bool>& stop,
                           const ScanMelder& melder) {
    if (stop.load()) return;
    auto items = platform::lijst_items(samen(kopie.pad, relatief));
    if (!items) return;
    std::vector<Vondst> hier;
    for (const auto& item : *items) {
        if (item.is_koppeling) continue;
        // The repaired name is for display and comparison; paths to open keep the name as listed,
        // since a changed byte would point elsewhere.
        const std::string naam = geldige_utf8(item.naam);
        const std::string sub = samen(relatief, item.naam);
        ++staat.bekeken;
        if (item.is_map) {
            const std::string klein = kleine_letters(naam);
            if (OVERGESLAGEN_MAPPEN.count(klein) || naam.front() == '#' || naam.front() == '@') continue;
            doorloop_schaduwkopie(kopie, sub, levend, weergave, staat, stop, melder);
            continue;
        }
        // Presence alone decides: a file still in the live folder is passed over without comparing
        // contents.
        if (platform::bestaat(samen(levend, sub))) continue;
        // Paths differing only in case count as one, and a path already claimed by an earlier copy
        // is not reported again.
        if (!staat.al_gemeld.insert(kleine_letters(geldige_utf8(sub))).second) continue;
        if (item.grootte == 0) continue;
        Vondst v;
        v.naam = naam;
        // With "\" as display root and "foto/2020" as relative path this gives "\foto\2020";
        // trimming the root first prevents a double separator.
        v.map = zonder_slot_backslashes(zonder_slot_backslashes(weergave) + "\\" + met_backslashes(geldige_utf8(relatief)));
        v.ext = extensie_van(naam);
        v.soort = soort_van(v.ext);
        v.opm = "vorige versie " + (kopie.naam.empty() ? kopie_datum(kopie.tijd) : kopie.naam);
        v.inhoud = Pad{samen(samen(kopie.pad, relatief), item.naam)};
        v.grootte = item.grootte;
        v.gewijzigd = std::max<int64_t>(0, item.gewijzigd);
        v.staat = Staat::Goed;
        v.herkomst = Herkomst::Versie;
        v.intact = 100;
        hier.push_back(std::move(v));
    }
    auto gevonden = [&] { return static_cast<uint32_t>(std::min<size_t>(staat.uit.size(), UINT32_MAX)); };
    if (!hier.empty()) {
        // The clones must be made before the list is moved into the callback, and the count then
        // includes them.
        for (const auto& v : hier) staat.uit.push_back(kloon_vondst(v));
        melder(Voortgang{"versies", 500, gevonden(), fmt::format("{} bestanden bekeken", staat.bekeken)}, std::move(hier));
    } else if (staat.bekeken % 2000 == 0) {
        melder(Voortgang{"versies", 500, gevonden(), fmt::format("{} bestanden bekeken", staat.bekeken)}, {});
    }
}

// Returns how many copies of the drive were listed, not how many files were found. It is 0 as well
// when the drive or its volume name can't be determined.
uint64_t vorige_versies(char letter, const std::string& deel, const std::atomic<bool>& stop, const ScanMelder& melder) {
    auto station = platform::station(letter);
    if (!station || station->wortel.empty()) return 0;
    auto volume = platform::volume_naam(*station);
    if (!volume) return 0;
    auto kopieen = lees_schaduwkopie_regels(platform::schaduwkopie_regels(), kleine_letters(*volume));
    std::stable_sort(kopieen.begin(), kopieen.end(),
                     [](const Schaduwkopie& a, const Schaduwkopie& b) { return a.tijd > b.tijd; });
    KopieWandeling staat;
    // One state serves all copies: a deleted file present in three of them is reported once, from
    // the newest.
    for (const auto& kopie : kopieen) doorloop_schaduwkopie(kopie, deel, station->wortel, "\\", staat, stop, melder);
    return kopieen.size();
}

}  // namespace kern
