// The quick scan: one walk over the file table in 4 MiB batches of records, then the judgement of
// every deleted file against the volume bitmap.
#include <algorithm>
#include <array>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "kern/clusterreeksen.hpp"
#include "kern/ntfs.hpp"
#include "kern/parallel.hpp"
#include "kern/tekst.hpp"
#include "platform/schrijven.hpp"

namespace kern {

namespace {

constexpr uint64_t PARTIJ_BYTES = 4194304;
constexpr uint64_t WORTEL = 5;
constexpr uint64_t NUMMER_MASKER = 0x0000FFFFFFFFFFFFULL;
constexpr size_t MAX_MAPNAMEN = 64;
constexpr uint8_t DOS_NAAMRUIMTE = 2;
// First-cluster reads in flight at once: enough to keep a disk's queue full.
constexpr unsigned GELIJKTIJDIGE_KOPPEN = 32;

// A stretch of the file table that lies on the volume in one piece and inside the source.
struct Strook {
    uint64_t bestand = 0;  // byte offset in the file table
    uint64_t volume = 0;   // byte offset on the volume
    uint64_t lengte = 0;
};

// The present runs of the file table as volume stretches, physically contiguous neighbours merged
// and every stretch clipped to the source: bytes past the source's end read as nothing, so clipping
// changes no result and keeps a run that claims 2^60 clusters from driving the walk.
std::vector<Strook> stroken_van(const NtfsVolume& volume, const Bron& bron) {
    std::vector<Strook> uit;
    uint64_t bestand = 0;
    for (const Stuk& stuk : volume.mft_stukken) {
        auto lengte = product(stuk.aantal, volume.clustergrootte);
        if (!lengte) break;
        auto volgende = som(bestand, *lengte);
        if (!volgende) break;
        if (stuk.aanwezig) {
            auto basis = product(stuk.lcn, volume.clustergrootte);
            if (basis && *basis < bron.lengte) {
                Strook s{bestand, *basis, std::min(*lengte, bron.lengte - *basis)};
                if (!uit.empty() && uit.back().bestand + uit.back().lengte == s.bestand &&
                    uit.back().volume + uit.back().lengte == s.volume)
                    uit.back().lengte += s.lengte;
                else if (s.lengte > 0)
                    uit.push_back(s);
            }
        }
        bestand = *volgende;
    }
    return uit;
}

struct MapInfo {
    std::string naam;
    uint64_t ouder = 0;
    uint16_t volgnummer = 0;
    bool in_gebruik = false;
};

// What the first bytes of a deleted file say, read once: the content check's verdict.
enum class KopOordeel : uint8_t { Ongelezen, Mislukt, Heel, Nullen, PastNiet };

// A first-cluster read asked for during the walk, with what the verdict needs of the file; the
// verdict is written by the thread that reads it and read once all reading threads have ended.
struct Kop {
    uint64_t plek = 0;
    uint64_t grootte = 0;
    std::string ext;
    KopOordeel oordeel = KopOordeel::Ongelezen;
};

struct Kandidaat {
    std::string naam;
    uint64_t ouder = 0;
    std::optional<Attribuut> data;
    uint64_t nummer = 0;
    int64_t gewijzigd = 0;
    bool heeft_lijst = false;
    bool in_gebruik = false;
    std::shared_ptr<Kop> kop;  // its first cluster, when that was already asked for
};

// Counts clusters in use over a range by arithmetic: set bits through a prefix count per block of
// the bitmap, and every cluster past the bitmap or the volume as in use. No loop per cluster.
class Bezetting {
public:
    explicit Bezetting(const NtfsVolume& volume) : volume_(volume) {
        if (!volume.bitmap) return;
        const auto& bm = *volume.bitmap;
        grens_ = std::min<uint64_t>(volume.clusters, uint64_t{bm.size()} * 8);
        voor_blok_.reserve(bm.size() / BLOK + 2);
        uint64_t totaal = 0;
        for (size_t b = 0; b < bm.size(); b += BLOK) {
            voor_blok_.push_back(totaal);
            totaal += tel_bytes(b, std::min(bm.size(), b + BLOK));
        }
        voor_blok_.push_back(totaal);
    }

    // Clusters in use among [lcn, lcn + aantal); the caller made sure the end does not overflow.
    uint64_t bezet(uint64_t lcn, uint64_t aantal) const {
        uint64_t eind = lcn + aantal;
        if (lcn >= grens_) return aantal;
        uint64_t hoog = std::min(eind, grens_);
        // Most runs are short: their bits are counted where they lie, the prefix counts serve long ones.
        uint64_t bits = hoog - lcn <= 8 * KORT ? bits_tussen(lcn, hoog) : bits_voor(hoog) - bits_voor(lcn);
        return bits + (eind - hoog);
    }

private:
    static constexpr size_t BLOK = 1024;

    uint64_t tel_bytes(size_t van, size_t tot) const {
        const auto& bm = *volume_.bitmap;
        uint64_t n = 0;
        size_t i = van;
        for (; i + 8 <= tot; i += 8) {
            uint64_t w;
            std::memcpy(&w, bm.data() + i, 8);
            n += static_cast<uint64_t>(std::popcount(w));
        }
        for (; i < tot; ++i) n += static_cast<uint64_t>(std::popcount(bm[i]));
        return n;
    }

    static constexpr uint64_t KORT = 64;  // bytes of bitmap counted directly

    // Set bits among clusters [van, tot), tot at most grens_.
    uint64_t bits_tussen(uint64_t van, uint64_t tot) const {
        const auto& bm = *volume_.bitmap;
        uint64_t n = 0;
        auto bit = [&](uint64_t c) -> uint64_t { return (bm[static_cast<size_t>(c / 8)] >> (c % 8)) & 1; };
        for (; van < tot && van % 8; ++van) n += bit(van);
        while (van + 8 <= tot) {
            n += static_cast<uint64_t>(std::popcount(bm[static_cast<size_t>(van / 8)]));
            van += 8;
        }
        for (; van < tot; ++van) n += bit(van);
        return n;
    }

    // Set bits among clusters [0, c), c at most grens_.
    uint64_t bits_voor(uint64_t c) const {
        size_t byte = static_cast<size_t>(c / 8);
        size_t blok = byte / BLOK;
        uint64_t n = voor_blok_[blok] + tel_bytes(blok * BLOK, byte);
        if (c % 8) n += static_cast<uint64_t>(std::popcount(static_cast<uint8_t>((*volume_.bitmap)[byte] & ((1u << (c % 8)) - 1))));
        return n;
    }

    const NtfsVolume& volume_;
    uint64_t grens_ = 0;
    std::vector<uint64_t> voor_blok_;
};

std::string map_van(uint64_t ouder, const std::unordered_map<uint64_t, MapInfo>& mappen) {
    std::vector<const std::string*> namen;
    static const std::string verloren = "[verloren map]";
    uint64_t ref = ouder;
    while (namen.size() < MAX_MAPNAMEN) {
        uint64_t nummer = ref & NUMMER_MASKER;
        if (nummer == WORTEL) break;
        auto map = mappen.find(nummer);
        if (map == mappen.end()) {
            namen.push_back(&verloren);
            break;
        }
        uint16_t volgnummer = static_cast<uint16_t>(ref >> 48);
        // A folder deleted after the name was written moved its sequence number on by exactly one;
        // anything else means the record now belongs to another folder.
        if (volgnummer != map->second.volgnummer &&
            (map->second.in_gebruik || map->second.volgnummer != static_cast<uint16_t>(volgnummer + 1))) {
            namen.push_back(&verloren);
            break;
        }
        namen.push_back(&map->second.naam);
        ref = map->second.ouder;
    }
    std::string uit = "\\";
    for (size_t i = namen.size(); i-- > 0;) {
        uit += *namen[i];
        if (i > 0) uit += '\\';
    }
    return uit;
}

int64_t naar_unix(uint64_t filetime) {
    if (filetime == 0) return 0;
    return static_cast<int64_t>(filetime / 10000000) - 11644473600LL;
}

// An attribute kept until the end of the walk holds no spare room: a file table of records full of
// runs would otherwise need twice the memory its runs do.
Attribuut bewaar(Attribuut a) {
    a.stukken.shrink_to_fit();
    a.waarde.shrink_to_fit();
    return a;
}

// What the records of one batch gave, in record order: the batches are parsed on several threads and
// their outcomes taken over in batch order, so the tables end up as one walk in record order makes them.
struct PartijUitkomst {
    std::vector<std::pair<uint64_t, MapInfo>> mappen;
    std::vector<std::pair<uint64_t, Attribuut>> uitbreidingen;  // base record number, piece
    std::vector<Kandidaat> kandidaten;
};

void verwerk(std::span<uint8_t> record, uint64_t nummer, bool ook_bestaand, PartijUitkomst& uit) {
    if (!fixups_toepassen(record)) return;
    uint16_t vlaggen = lees_u16_le(record, 22);
    bool in_gebruik = vlaggen & 0x0001;
    bool is_map = vlaggen & 0x0002;
    uint64_t basis = lees_u64_le(record, 32) & NUMMER_MASKER;
    if (basis != 0) {
        if (in_gebruik) return;
        for (Attribuut& a : attributen(record))
            if (a.code == ATTR_DATA && a.naamloos && a.niet_resident) uit.uitbreidingen.emplace_back(basis, bewaar(std::move(a)));
        return;
    }
    // A file in use that is not asked for can become nothing: spare its parse.
    if (in_gebruik && !is_map && !ook_bestaand) return;
    uint16_t volgnummer = lees_u16_le(record, 16);
    std::optional<std::string> naam;
    uint64_t ouder = 0;
    uint8_t naamruimte = 0;
    Kandidaat k;
    for (Attribuut& a : attributen(record)) {
        if (a.code == ATTR_STANDAARD && !a.niet_resident && a.waarde.size() >= 16) {
            k.gewijzigd = naar_unix(lees_u64_le(a.waarde, 8));
        } else if (a.code == ATTR_LIJST) {
            k.heeft_lijst = true;
        } else if (a.code == ATTR_NAAM && !a.niet_resident && a.waarde.size() >= 66) {
            uint64_t n = a.waarde[64];
            if (a.waarde.size() < 66 + 2 * n) continue;
            uint8_t ruimte = a.waarde[65];
            if (!naam || (naamruimte == DOS_NAAMRUIMTE && ruimte != DOS_NAAMRUIMTE)) {
                naam = utf16le_naar_utf8(std::span<const uint8_t>(a.waarde).subspan(66, static_cast<size_t>(2 * n)));
                ouder = lees_u64_le(a.waarde, 0);
                naamruimte = ruimte;
            }
        } else if (a.code == ATTR_DATA && a.naamloos && !k.data) {
            k.data = bewaar(std::move(a));
        }
    }
    if (!naam) return;
    if (is_map) {
        uit.mappen.emplace_back(nummer, MapInfo{std::move(*naam), ouder, volgnummer, in_gebruik});
        return;
    }
    if (!ook_bestaand && in_gebruik) return;
    k.naam = std::move(*naam);
    k.ouder = ouder;
    k.nummer = nummer;
    k.in_gebruik = in_gebruik;
    uit.kandidaten.push_back(std::move(k));
}

struct Walk {
    const NtfsVolume& volume;
    uint64_t bron_grens;  // the first cluster that does not lie wholly inside the source
    bool ook_bestaand;
    std::unordered_map<uint64_t, MapInfo> mappen;
    std::unordered_map<uint64_t, std::vector<Attribuut>> uitbreidingen;
    std::vector<Kandidaat> kandidaten;
    std::unordered_map<uint64_t, std::string> paden;  // parent reference -> rebuilt path

    void neem_over(PartijUitkomst&& partij) {
        for (auto& [nummer, map] : partij.mappen) mappen[nummer] = std::move(map);
        for (auto& [basis, stuk] : partij.uitbreidingen) uitbreidingen[basis].push_back(std::move(stuk));
        if (kandidaten.empty()) kandidaten = std::move(partij.kandidaten);
        else std::move(partij.kandidaten.begin(), partij.kandidaten.end(), std::back_inserter(kandidaten));
    }
};

// One batch of the walk: its first record, its record count, where the walk goes on after it (past a
// gap of the file table), and the first stretch that may reach it. The plan is known before a byte
// is read, so the batches can be read and parsed at once and still be taken in order.
struct Partij {
    uint64_t klaar = 0;
    uint64_t aantal = 0;
    uint64_t daarna = 0;
    size_t strook = 0;
};

std::vector<Partij> partijen_van(const std::vector<Strook>& stroken, uint64_t totaal, uint64_t per_partij, uint64_t rg) {
    std::vector<Partij> uit;
    uint64_t klaar = 0;
    size_t strook = 0;  // first stretch that may still reach the current batch
    while (klaar < totaal) {
        Partij p;
        p.klaar = klaar;
        p.aantal = std::min(per_partij, totaal - klaar);
        while (strook < stroken.size() && stroken[strook].bestand + stroken[strook].lengte <= klaar * rg) ++strook;
        p.strook = strook;
        klaar += p.aantal;
        // A gap between stretches (sparse runs, runs past the source) holds no records: skip it whole.
        while (strook < stroken.size() && stroken[strook].bestand + stroken[strook].lengte <= klaar * rg) ++strook;
        if (strook < stroken.size() && stroken[strook].bestand / rg > klaar)
            klaar = std::min(totaal, stroken[strook].bestand / rg);
        p.daarna = klaar;
        uit.push_back(p);
    }
    return uit;
}

// The part of one stretch that a batch reads: bytes [a, b) of the file table, at `volume` on the volume.
struct Leesstuk {
    uint64_t a = 0, b = 0, volume = 0;
};

std::vector<Leesstuk> leesstukken_van(const Partij& p, const std::vector<Strook>& stroken, uint64_t rg) {
    const uint64_t van = p.klaar * rg, tot = (p.klaar + p.aantal) * rg;
    std::vector<Leesstuk> uit;
    for (size_t s = p.strook; s < stroken.size() && stroken[s].bestand < tot; ++s) {
        const Strook& st = stroken[s];
        const uint64_t a = std::max(van, st.bestand), b = std::min(tot, st.bestand + st.lengte);
        uit.push_back({a, b, st.volume + (a - st.bestand)});
    }
    return uit;
}

// Reads every part of the batch that a stretch holds, one read per stretch, and marks the records
// whose bytes lie wholly in what was read.
void lees_partij(const Partij& p, const std::vector<Leesstuk>& stukken, const Bron& bron, uint64_t rg,
                 std::span<uint8_t> buffer, std::vector<bool>& gelezen) {
    const uint64_t van = p.klaar * rg;
    std::fill(gelezen.begin(), gelezen.end(), false);
    uint64_t gedekt_tot = van;  // the bytes [van, gedekt_tot) were read without a gap
    uint64_t dekking_begin = van;
    for (const Leesstuk& stuk : stukken) {
        auto doel = buffer.subspan(static_cast<size_t>(stuk.a - van), static_cast<size_t>(stuk.b - stuk.a));
        auto n = lees_op(bron, stuk.volume, doel);
        if (!n) std::fill(doel.begin(), doel.end(), 0);
        else if (*n < doel.size()) std::fill(doel.begin() + static_cast<std::ptrdiff_t>(*n), doel.end(), 0);
        if (stuk.a != gedekt_tot) dekking_begin = stuk.a;
        gedekt_tot = stuk.b;
        uint64_t eerste = (dekking_begin - van + rg - 1) / rg, laatste = (stuk.b - van) / rg;
        for (uint64_t i = eerste; i < laatste; ++i) gelezen[static_cast<size_t>(i)] = true;
    }
}

// Parses the records of the batch that were read.
PartijUitkomst ontleed_partij(const Partij& p, uint64_t rg, bool ook_bestaand, std::span<uint8_t> buffer,
                              const std::vector<bool>& gelezen) {
    PartijUitkomst uit;
    for (uint64_t i = 0; i < p.aantal; ++i) {
        if (!gelezen[static_cast<size_t>(i)]) continue;
        verwerk(buffer.subspan(static_cast<size_t>(i * rg), static_cast<size_t>(rg)), p.klaar + i,
                ook_bestaand, uit);
    }
    return uit;
}

// Appends the runs of the pieces, sorted by their first VCN (stable), to the data attribute.
void voeg_stukken_toe(Attribuut& data, std::vector<Attribuut>& stukken, bool eerste_is_data) {
    std::stable_sort(stukken.begin(), stukken.end(),
                     [](const Attribuut& a, const Attribuut& b) { return a.start_vcn < b.start_vcn; });
    size_t van = 0;
    if (eerste_is_data) {
        data = std::move(stukken.front());
        van = 1;
    }
    for (size_t i = van; i < stukken.size(); ++i) data.stukken.voeg_toe(stukken[i].stukken);
    data.stukken.shrink_to_fit();  // the result keeps them: no spare room
}

constexpr const char* TEKST_GECOMPRIMEERD =
    "Dit bestand was gecomprimeerd door Windows; dat kan NorviSalv 0.1 nog niet terugzetten.";
constexpr const char* TEKST_VERSLEUTELD = "Dit bestand was versleuteld met Windows-EFS en is zonder de sleutel niet leesbaar.";

// The bitmap's judgement of a deleted file; true when its first bytes still have to be read. Clusters
// from `grens` on do not lie wholly inside the source (a copy cut short): what the bitmap calls free
// there is missing, not known to be intact, and `ontbreekt` says so.
bool beoordeel_verwijderd(Vondst& v, const Attribuut& data, const NtfsVolume& volume, const Bezetting& bezetting,
                          uint64_t grens, bool& ontbreekt) {
    if (!volume.bitmap) {
        v.staat = Staat::Onbekend;
        v.intact = 0;
        return false;
    }
    if (data.stukken.empty()) {
        v.staat = Staat::Goed;
        v.intact = 100;
        return false;
    }
    unsigned __int128 totaal = 0, bezet = 0, weg = 0;
    for (const Stuk& s : data.stukken) {
        if (!s.aanwezig || !som(s.lcn, s.aantal)) continue;
        totaal += s.aantal;
        bezet += bezetting.bezet(s.lcn, s.aantal);
        const uint64_t eind = s.lcn + s.aantal;
        if (eind > grens) {
            const uint64_t van = std::max(s.lcn, grens);
            weg += (eind - van) - bezetting.bezet(van, eind - van);
        }
    }
    ontbreekt = weg > 0;
    if (totaal == 0) {
        v.staat = Staat::Goed;
        v.intact = 100;
    } else if (weg > 0) {
        // Part of it is missing from the source: only what is there and free is intact, and a file of
        // which nothing is there is not judged at all (it may be whole on the disk the copy came from).
        const unsigned __int128 heel = totaal - bezet - weg;
        v.intact = static_cast<uint8_t>(heel * 100 / totaal);
        v.staat = heel == 0 ? Staat::Onbekend : Staat::Deels;
    } else {
        v.intact = static_cast<uint8_t>((totaal - bezet) * 100 / totaal);
        v.staat = bezet == 0 ? Staat::Goed : bezet == totaal ? Staat::Overschreven : Staat::Deels;
    }
    // The first bytes tell whether the data is still the file's: only when the file really begins
    // with clusters (a file that begins sparse is not judged by a later part of it) that the source holds.
    const Stuk& eerste = data.stukken.front();
    return (v.staat == Staat::Goed || v.staat == Staat::Deels) && eerste.aanwezig && v.plek && eerste.lcn < grens &&
           !cluster_bezet(volume, eerste.lcn);
}

// The content check on the first bytes read at plek, for a file of `grootte` bytes with extension ext.
KopOordeel oordeel_van_kop(uint64_t grootte, std::string_view ext, std::span<const uint8_t> kop) {
    size_t n = static_cast<size_t>(std::min<uint64_t>(grootte, kop.size()));
    if (std::all_of(kop.begin(), kop.begin() + static_cast<std::ptrdiff_t>(n), [](uint8_t b) { return b == 0; }))
        return KopOordeel::Nullen;
    if (begin_past_bij_soort(ext, kop) == 0) return KopOordeel::PastNiet;
    return KopOordeel::Heel;
}

// Reads the first min(cluster size, 4096) bytes at plek and judges them; a failed read is Mislukt.
KopOordeel lees_kop(const Bron& bron, uint64_t plek, size_t koplengte, uint64_t grootte, std::string_view ext) {
    alignas(4096) std::array<uint8_t, 4096> opslag{};  // aligned as the page it is read from
    const std::span<uint8_t> kop = std::span(opslag).first(koplengte);
    if (!lees_op(bron, plek, kop)) return KopOordeel::Mislukt;
    return oordeel_van_kop(grootte, ext, kop);
}

// A failed read leaves the judgement as the bitmap made it.
void pas_kop_toe(Vondst& v, KopOordeel oordeel) {
    if (oordeel == KopOordeel::Nullen) {
        v.opm = "inhoud is nullen (gewist)";
        v.staat = Staat::Overschreven;
        v.intact = 0;
    } else if (oordeel == KopOordeel::PastNiet) {
        v.opm = "inhoud overschreven (begin past niet bij de soort)";
        v.staat = Staat::Overschreven;
        v.intact = 0;
    }
}

bool is_onvolledig(const Attribuut& data, uint64_t grootte, uint64_t clustergrootte) {
    uint64_t nodig = grootte / clustergrootte + (grootte % clustergrootte != 0);
    uint64_t heeft = 0;
    for (const Stuk& s : data.stukken) heeft = som(heeft, s.aantal).value_or(UINT64_MAX);
    return heeft < nodig;
}

void markeer_onvolledig(Vondst& v) {
    v.opm = "onvolledig (stukken ontbreken)";
    if (v.staat == Staat::Goed) v.staat = Staat::Deels;
}

// What is left to do for a result once all are judged by the bitmap.
struct Nawerk {
    bool lezen = false;      // the content check
    bool onvolledig = false;  // the completeness note, which comes after it
    std::shared_ptr<Kop> kop;  // the first cluster as read during the walk, if it was
};

std::optional<Vondst> beoordeel(Kandidaat& k, Walk& walk, const Bezetting& bezetting, Nawerk& nawerk) {
    const NtfsVolume& volume = walk.volume;
    if (k.heeft_lijst) {
        if (!k.data) {
            auto stukken = walk.uitbreidingen.extract(k.nummer);
            if (!stukken.empty() && !stukken.mapped().empty()) {
                k.data.emplace();
                voeg_stukken_toe(*k.data, stukken.mapped(), true);
            }
        } else if (k.data->niet_resident) {
            auto stukken = walk.uitbreidingen.extract(k.nummer);
            if (!stukken.empty()) voeg_stukken_toe(*k.data, stukken.mapped(), false);
        }
    }
    if (!k.data) return std::nullopt;
    Attribuut& data = *k.data;
    // A run list that names clusters again (damaged, or made to fill a restore target) keeps only the
    // first naming of each; the repeats become sparse, so the file keeps its layout and length.
    data.stukken = zonder_herhaling(std::move(data.stukken));
    uint64_t grootte = data.niet_resident ? data.grootte : data.waarde.size();
    if (grootte == 0) return std::nullopt;

    Vondst v;
    v.naam = std::move(k.naam);
    // Files of one folder share its path: it is rebuilt once per parent reference.
    auto [plek, nieuw] = walk.paden.try_emplace(k.ouder);
    if (nieuw) plek->second = map_van(k.ouder, walk.mappen);
    v.map = plek->second;
    v.ext = extensie_van(v.naam);
    v.grootte = grootte;
    v.gewijzigd = k.gewijzigd;
    v.herkomst = k.in_gebruik ? Herkomst::Bestaand : Herkomst::Snel;
    v.soort = soort_van(v.ext);
    if (!data.niet_resident) {
        v.inhoud = InTabel{std::move(data.waarde)};
        v.staat = Staat::Goed;
        v.intact = 100;
        return v;
    }
    if (data.vlaggen & 0x0001) {
        v.inhoud = Melding{TEKST_GECOMPRIMEERD};
        v.staat = Staat::Onbekend;
        v.opm = "NTFS-gecomprimeerd";
        return v;
    }
    if (data.vlaggen & 0x4000) {
        v.inhoud = Melding{TEKST_VERSLEUTELD};
        v.staat = Staat::Onbekend;
        v.opm = "versleuteld (EFS)";
        return v;
    }
    auto eerste = std::find_if(data.stukken.begin(), data.stukken.end(), [](const Stuk& s) { return s.aanwezig; });
    if (eerste != data.stukken.end()) v.plek = product(eerste->lcn, volume.clustergrootte);
    if (k.in_gebruik) {
        v.staat = Staat::Goed;
        v.intact = 100;
    } else {
        bool ontbreekt = false;
        nawerk.lezen = beoordeel_verwijderd(v, data, volume, bezetting, walk.bron_grens, ontbreekt);
        nawerk.onvolledig = ontbreekt || is_onvolledig(data, grootte, volume.clustergrootte);
        nawerk.kop = std::move(k.kop);
    }
    v.inhoud = Stukken{std::move(data.stukken), volume.clustergrootte, grootte, std::min(data.geldig, grootte)};
    return v;
}

// The first cluster of a candidate whose content check is all but certain to come, asked for while the
// walk still runs: a deleted file held whole in its own record (no attribute list, so its runs are
// final), neither compressed nor encrypted, that begins with a cluster the source holds and the
// bitmap calls free. Its runs are cleared of repeats here, as the judgement would, so the place read
// is the place the judgement asks for.
std::shared_ptr<Kop> kop_vooraf(Kandidaat& k, const NtfsVolume& volume, uint64_t grens) {
    if (!volume.bitmap || k.in_gebruik || k.heeft_lijst || !k.data || !k.data->niet_resident) return nullptr;
    Attribuut& data = *k.data;
    if (data.grootte == 0 || (data.vlaggen & 0x0001) || (data.vlaggen & 0x4000)) return nullptr;
    data.stukken = zonder_herhaling(std::move(data.stukken));
    if (data.stukken.empty()) return nullptr;
    const Stuk& eerste = data.stukken.front();
    if (!eerste.aanwezig || eerste.lcn >= grens || cluster_bezet(volume, eerste.lcn)) return nullptr;
    auto plek = product(eerste.lcn, volume.clustergrootte);
    if (!plek) return nullptr;
    return std::make_shared<Kop>(Kop{*plek, data.grootte, extensie_van(k.naam), KopOordeel::Ongelezen});
}

// Threads that read first clusters as they are asked for, in the order asked. Each read waits for the
// device, so many are in flight at once; they overlap the walk's own reads of the file table.
class Kopkijkers {
public:
    Kopkijkers(const Bron& bron, size_t koplengte, unsigned draden) : bron_(bron), koplengte_(koplengte), aantal_(draden) {}
    Kopkijkers(const Kopkijkers&) = delete;
    Kopkijkers& operator=(const Kopkijkers&) = delete;
    ~Kopkijkers() { stop_draden(true); }

    void geef(std::vector<std::shared_ptr<Kop>> koppen) {
        if (koppen.empty()) return;
        std::lock_guard slot(slot_);
        if (dicht_) return;
        std::move(koppen.begin(), koppen.end(), std::back_inserter(rij_));
        // Started on the first request: a table without deleted files costs no threads.
        for (unsigned d = static_cast<unsigned>(draden_.size()); d < aantal_; ++d) draden_.emplace_back([this] { draai(); });
        gewekt_.notify_all();
    }

    // No more requests: the queued ones are read, or with `afbreken` left unread, and every thread has
    // ended when this returns. A failure of a reading thread (out of memory) is thrown here.
    void sluit(bool afbreken) {
        stop_draden(afbreken);
        if (fout_) std::rethrow_exception(fout_);
    }

private:
    void stop_draden(bool afbreken) {
        {
            std::lock_guard slot(slot_);
            dicht_ = true;
            if (afbreken) rij_.clear();
            gewekt_.notify_all();
        }
        draden_.clear();  // joins
    }

    void draai() {
        try {
            for (;;) {
                std::shared_ptr<Kop> kop;
                {
                    std::unique_lock wacht(slot_);
                    gewekt_.wait(wacht, [&] { return dicht_ || !rij_.empty(); });
                    if (rij_.empty()) return;
                    kop = std::move(rij_.front());
                    rij_.pop_front();
                }
                kop->oordeel = lees_kop(bron_, kop->plek, koplengte_, kop->grootte, kop->ext);
            }
        } catch (...) {
            std::lock_guard slot(slot_);
            if (!fout_) fout_ = std::current_exception();
            rij_.clear();
        }
    }

    const Bron& bron_;
    const size_t koplengte_;
    const unsigned aantal_;
    std::mutex slot_;
    std::condition_variable gewekt_;
    std::deque<std::shared_ptr<Kop>> rij_;
    bool dicht_ = false;
    std::exception_ptr fout_;
    std::vector<std::jthread> draden_;
};

}  // namespace

std::vector<Vondst> snelle_scan(const NtfsVolume& volume, const Bron& bron, bool ook_bestaand,
                                const std::atomic<bool>& stop, const ScanMelder& melder, const SnelleScanDraden& keuze) {
    const uint64_t rg = volume.recordgrootte;
    std::vector<Strook> stroken = stroken_van(volume, bron);
    // The walk covers what the runs really hold, not a stated size that may be near 2^64.
    uint64_t gedekt = stroken.empty() ? 0 : stroken.back().bestand + stroken.back().lengte;
    const uint64_t totaal = std::min(volume.mft_grootte, gedekt) / rg;
    const uint64_t per_partij = std::max<uint64_t>(1, PARTIJ_BYTES / rg);
    // A small file table needs no 4 MiB: a reader's buffer holds one batch or all records, whichever is less.
    const uint64_t partij_records = std::min(per_partij, std::max<uint64_t>(totaal, 1));

    Walk walk{volume, bron.lengte / volume.clustergrootte, ook_bestaand, {}, {}, {}, {}};
    const std::vector<Partij> partijen = partijen_van(stroken, totaal, per_partij, rg);

    // Batches are read and parsed on a few threads, a bounded number ahead of the one taken over next;
    // this thread takes them over in order and reports after each, as one walk would. The stop flag
    // is read before every batch, by the readers and before each taking over: a batch after the stop
    // is not taken.
    const auto draden =
        static_cast<unsigned>(std::min<size_t>(keuze.lezers > 0 ? keuze.lezers : rekendraden(8), partijen.size()));
    const size_t vooruit = 2 * size_t{draden};
    std::vector<std::optional<PartijUitkomst>> klaarstaand(partijen.size());
    std::mutex slot;
    std::condition_variable gewekt;
    size_t overgenomen = 0;
    bool ophouden = false;  // a reader stopped (stop flag or failure), or the walk ended
    std::exception_ptr fout;
    std::atomic<size_t> volgende{0};
    // Reads that wait for the device are made one batch after another, in order (a turn passed on
    // after each batch's reads), so that the device sees one stream, as a copy reads it, and the
    // system reads ahead of it: eight streams side by side took half as long again on the disk this
    // was measured on. Batches the cache holds are read at once by whichever reader has them. The
    // parsing is side by side either way.
    size_t beurt = 0;  // the first batch whose reads are not done
    std::vector<char> gelezen_klaar(partijen.size(), 0);
    auto wacht_op_beurt = [&](size_t i) {
        std::unique_lock wacht(slot);
        gewekt.wait(wacht, [&] { return ophouden || beurt == i; });
        return !ophouden;
    };
    auto geef_beurt_door = [&](size_t i) {
        std::lock_guard klaar(slot);
        gelezen_klaar[i] = 1;
        while (beurt < partijen.size() && gelezen_klaar[beurt]) ++beurt;
        gewekt.notify_all();
    };
    const size_t koplengte = static_cast<size_t>(std::min<uint64_t>(volume.clustergrootte, 4096));
    const unsigned kijkers = keuze.kijkers > 0 ? keuze.kijkers : GELIJKTIJDIGE_KOPPEN;
    std::optional<Kopkijkers> vooraf;
    if (keuze.vooraf && volume.bitmap) vooraf.emplace(bron, koplengte, kijkers);
    auto lezer = [&] {
        // Page-aligned: the system copies from its cache at full speed only to an address that lies as
        // the page it comes from does.
        platform::UitgelijndeBuffer eigen(static_cast<size_t>(partij_records * rg));
        std::vector<bool> eigen_gelezen(static_cast<size_t>(partij_records));
        try {
            for (size_t i; (i = volgende.fetch_add(1)) < partijen.size();) {
                {
                    std::unique_lock wacht(slot);
                    gewekt.wait(wacht, [&] { return ophouden || i < overgenomen + vooruit; });
                    if (ophouden) return;
                }
                if (stop.load()) break;
                const auto stukken = leesstukken_van(partijen[i], stroken, rg);
                const bool in_cache = std::all_of(stukken.begin(), stukken.end(), [&](const Leesstuk& st) {
                    return klaar_om_te_lezen(bron, st.volume, st.b - st.a);
                });
                if (!in_cache && !wacht_op_beurt(i)) return;
                lees_partij(partijen[i], stukken, bron, rg, eigen.span(), eigen_gelezen);
                geef_beurt_door(i);
                auto uitkomst = ontleed_partij(partijen[i], rg, ook_bestaand, eigen.span(), eigen_gelezen);
                if (vooraf) {
                    std::vector<std::shared_ptr<Kop>> koppen;
                    for (Kandidaat& k : uitkomst.kandidaten)
                        if ((k.kop = kop_vooraf(k, volume, walk.bron_grens))) koppen.push_back(k.kop);
                    // In the order they lie on the volume, so a disk that seeks for each seeks forward.
                    std::stable_sort(koppen.begin(), koppen.end(), [](const auto& a, const auto& b) { return a->plek < b->plek; });
                    vooraf->geef(std::move(koppen));
                }
                std::lock_guard klaar(slot);
                klaarstaand[i] = std::move(uitkomst);
                gewekt.notify_all();
            }
            if (!stop.load()) return;  // every batch is handed out: the others fill theirs
        } catch (...) {
            std::lock_guard klaar(slot);
            if (!fout) fout = std::current_exception();
        }
        // Stopped or failed: the batch this reader held will never be filled.
        std::lock_guard klaar(slot);
        ophouden = true;
        gewekt.notify_all();
    };
    {
        std::vector<std::jthread> draadlijst;
        for (unsigned d = 0; d < draden; ++d) draadlijst.emplace_back(lezer);
        for (size_t i = 0; i < partijen.size() && !stop.load(); ++i) {
            std::optional<PartijUitkomst> uitkomst;
            {
                std::unique_lock wacht(slot);
                gewekt.wait(wacht, [&] { return klaarstaand[i].has_value() || ophouden; });
                if (!klaarstaand[i]) break;  // stopped before this batch was read
                uitkomst = std::move(klaarstaand[i]);
                klaarstaand[i].reset();
            }
            walk.neem_over(std::move(*uitkomst));
            {
                std::lock_guard klaar(slot);
                ++overgenomen;
                gewekt.notify_all();
            }
            const uint64_t klaar = partijen[i].daarna;
            auto promille = static_cast<uint32_t>(static_cast<unsigned __int128>(klaar) * 1000 / std::max<uint64_t>(totaal, 1));
            melder(Voortgang{"snel", promille, static_cast<uint32_t>(walk.kandidaten.size()),
                             fmt::format("{} van {} records", klaar, totaal)},
                   {});
        }
        std::lock_guard klaar(slot);
        ophouden = true;
        gewekt.notify_all();
    }
    if (fout) std::rethrow_exception(fout);

    Bezetting bezetting(volume);
    std::vector<Vondst> uit;
    uit.reserve(walk.kandidaten.size());
    struct TeLezen {
        size_t index = 0;
        bool onvolledig = false;
        std::shared_ptr<Kop> kop;
    };
    std::vector<TeLezen> te_lezen;
    for (Kandidaat& k : walk.kandidaten) {
        Nawerk nawerk;
        auto v = beoordeel(k, walk, bezetting, nawerk);
        if (!v) continue;
        if (nawerk.lezen) te_lezen.push_back({uit.size(), nawerk.onvolledig, std::move(nawerk.kop)});
        else if (nawerk.onvolledig) markeer_onvolledig(*v);
        uit.push_back(std::move(*v));
    }
    // The first clusters asked for during the walk went on being read while the bitmap judged. After a
    // stop the reads still queued are left: those the judgement needs it makes below.
    if (vooraf) vooraf->sluit(stop.load());
    // The content check, then the completeness note. A first cluster read during the walk is not read again.
    std::vector<TeLezen> nog;
    for (TeLezen& t : te_lezen) {
        Vondst& v = uit[t.index];
        if (t.kop && t.kop->plek == *v.plek && t.kop->oordeel != KopOordeel::Ongelezen) {
            pas_kop_toe(v, t.kop->oordeel);
            if (t.onvolledig) markeer_onvolledig(v);
        } else {
            nog.push_back(std::move(t));
        }
    }
    // The rest are read in the order they lie on the volume, not in record order: the same reads, but
    // a disk that has to seek for each of them seeks forward only. Each read waits for the device, so
    // many are made at once: threads take them in that order, and each judges only its own result.
    std::stable_sort(nog.begin(), nog.end(),
                     [&uit](const TeLezen& a, const TeLezen& b) { return *uit[a.index].plek < *uit[b.index].plek; });
    verdeel(nog.size(), kijkers, [&](size_t j) {
        Vondst& v = uit[nog[j].index];
        pas_kop_toe(v, lees_kop(bron, *v.plek, koplengte, v.grootte, v.ext));
        if (nog[j].onvolledig) markeer_onvolledig(v);
    });
    return uit;
}

}  // namespace kern
