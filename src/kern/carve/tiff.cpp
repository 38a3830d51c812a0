// TIFF and the camera RAW files built on it: visit the image file directories and take the end of
// the file to be the furthest byte any of them points at. The maker (or a DNG tag) names the type.
#include <algorithm>
#include <array>
#include <set>

#include "kern/carve/herkenners.hpp"
#include "kern/carve/lijstgeheugen.hpp"

namespace kern {

namespace {

using namespace std::string_view_literals;

constexpr uint64_t GROOTSTE_OFFSET = 1073741824;
constexpr uint32_t GROOTSTE_IFDS = 65;
constexpr uint64_t GROOTSTE_INGANGEN = 1000;
constexpr uint64_t GROOTSTE_WAARDEN = 100000;

bool tiff_handtekening(Bytes p) { return begint_met(p, "II\x2A\x00"sv) || begint_met(p, "MM\x00\x2A"sv); }

// Bytes per value of a TIFF field type (type 13, IFD, as 4); 0 for types outside the table.
uint64_t waardegrootte(uint16_t soort) {
    switch (soort) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: return 8;
        default: return 0;
    }
}

uint64_t datagrootte(uint16_t soort, uint64_t aantal) {
    return soort >= 3 && soort <= 13 ? aantal * waardegrootte(soort) : aantal;  // < 2^35
}

std::string_view soortwoord(bool cr_kop, bool dng, const std::string& merk) {
    if (cr_kop) return "cr2";
    if (dng) return "dng";
    if (merk.starts_with("NIKON")) return "nef";
    if (merk.starts_with("SONY")) return "arw";
    if (merk.starts_with("CANON")) return "cr2";
    if (merk.starts_with("PENTAX")) return "pef";
    return "tif";
}

// The furthest byte the entries of one IFD point at without reading any list (their own data and an
// embedded JPEG), from `einde` on: known before any list of the IFD is read.
uint64_t verste_van_ingangen(Bytes ingangen, uint64_t n, bool klein, uint64_t einde) {
    auto u16 = [&](Bytes b, size_t o) -> uint64_t { return klein ? lees_u16_le(b, o) : lees_u16_be(b, o); };
    auto u32 = [&](Bytes b, size_t o) -> uint64_t { return klein ? lees_u32_le(b, o) : lees_u32_be(b, o); };
    uint64_t jpeg_begin = 0, jpeg_lengte = 0;
    for (uint64_t i = 0; i < n; ++i) {
        Bytes ingang = ingangen.subspan(i * 12, 12);
        const uint64_t tag = u16(ingang, 0);
        const uint64_t waarde = u32(ingang, 8);
        const uint64_t grootte = datagrootte(static_cast<uint16_t>(u16(ingang, 2)), u32(ingang, 4));
        if (grootte > 4) einde = std::max(einde, waarde + grootte);
        if (tag == 513) jpeg_begin = waarde;
        if (tag == 514) jpeg_lengte = waarde;
    }
    if (jpeg_lengte != 0) einde = std::max(einde, jpeg_begin + jpeg_lengte);
    return einde;
}

// A set of keys of two words in one open-addressed array: a hit walks up to 65,000 entries, and a
// node-based set would cost an allocation for each of them. Emptying it only moves on its round, so a
// set kept from hit to hit costs nothing per hit but what it holds.
class Sleutelset {
public:
    // Whether the key was new.
    bool voeg_toe(uint64_t a, uint64_t b = 0) {
        if (2 * (bezet_ + 1) > vakken_.size()) groei();
        Vak& vak = vakken_[plek(vakken_, a, b)];
        if (vak.ronde == ronde_) return false;
        vak = {a, b, ronde_};
        ++bezet_;
        return true;
    }
    bool bevat(uint64_t a, uint64_t b = 0) const {
        return !vakken_.empty() && vakken_[plek(vakken_, a, b)].ronde == ronde_;
    }
    size_t grootte() const { return bezet_; }
    void leeg() {
        bezet_ = 0;
        if (++ronde_ == 0) {  // after 2^32 rounds every place is made empty once more
            std::fill(vakken_.begin(), vakken_.end(), Vak{});
            ronde_ = 1;
        }
    }

private:
    struct Vak {
        uint64_t a = 0, b = 0;
        uint32_t ronde = 0;  // in use when it is the set's round
    };
    // Where the key lies, or the empty place it would take.
    size_t plek(const std::vector<Vak>& vakken, uint64_t a, uint64_t b) const {
        const size_t masker = vakken.size() - 1;
        const uint64_t h = a * 0x9E3779B97F4A7C15ULL ^ b * 0xC2B2AE3D27D4EB4FULL;
        for (size_t i = (h ^ h >> 29) & masker;; i = (i + 1) & masker)
            if (vakken[i].ronde != ronde_ || (vakken[i].a == a && vakken[i].b == b)) return i;
    }
    void groei() {
        std::vector<Vak> groter(std::max<size_t>(256, 4 * vakken_.size()));
        for (const Vak& v : vakken_)
            if (v.ronde == ronde_) groter[plek(groter, v.a, v.b)] = v;
        vakken_ = std::move(groter);
    }
    std::vector<Vak> vakken_;
    size_t bezet_ = 0;
    uint32_t ronde_ = 1;
};

// What one hit's walk keeps track of, kept from hit to hit in the run's memory so that its sets
// grow once, not at every hit.
struct Kladblok {
    Sleutelset genomen;    // the IFD offsets taken on
    Sleutelset doorlopen;  // runs of SubIFD offsets taken on in whole
    Sleutelset gelezen;    // SubIFD lists read (offset; count and width)
};

// What the rule keeps for the whole run.
struct Tiffgeheugen {
    Lijstgeheugen lijsten;
    Kladblok klad;
};

uint64_t lijstbreedte(uint16_t soort) { return soort == 3 ? 2 : 4; }

// The list an entry names outside itself: a count of 1 to 100,000 values that do not fit in the
// entry's 4 bytes.
std::optional<Waardelijst> buiten_lijst(Bytes ingang, bool klein) {
    const uint64_t aantal = klein ? lees_u32_le(ingang, 4) : lees_u32_be(ingang, 4);
    const uint64_t breedte = lijstbreedte(klein ? lees_u16_le(ingang, 2) : lees_u16_be(ingang, 2));
    if (aantal == 0 || aantal > GROOTSTE_WAARDEN || aantal * breedte <= 4) return std::nullopt;
    return Waardelijst{klein ? lees_u32_le(ingang, 8) : lees_u32_be(ingang, 8), aantal, breedte};
}

// The furthest byte a pair of strip or tile lists names: the largest offset + count over the
// values both have.
uint64_t strookeinde(Bytes offsets_ingang, Bytes tellingen_ingang, bool klein, Leesvenster& v, Lijstgeheugen* lijsten) {
    const auto a = lijsten ? buiten_lijst(offsets_ingang, klein) : std::nullopt;
    const auto b = lijsten ? buiten_lijst(tellingen_ingang, klein) : std::nullopt;
    if (a && b) return grootste_som(*lijsten, v, *a, *b, klein).value_or(0);
    std::vector<uint64_t> offsets, tellingen;
    if (a || b) {
        // The other one holds at most two values in its entry (or none): only as many of this
        // list count, though the whole of it must be there.
        auto& binnen = a ? tellingen : offsets;
        binnen = tiff_waarden(a ? tellingen_ingang : offsets_ingang, klein, v);
        auto buiten = eerste_waarden(*lijsten, v, a ? *a : *b, klein, binnen.size());
        if (!buiten) return 0;
        (a ? offsets : tellingen) = std::move(*buiten);
    } else {
        offsets = tiff_waarden(offsets_ingang, klein, v);
        tellingen = tiff_waarden(tellingen_ingang, klein, v);
    }
    uint64_t einde = 0;
    for (size_t i = 0; i < std::min(offsets.size(), tellingen.size()); ++i) einde = std::max(einde, offsets[i] + tellingen[i]);
    return einde;
}

}  // namespace

std::vector<uint64_t> tiff_waarden(Bytes ingang, bool klein_eind, Leesvenster& v) {
    auto u16 = [&](Bytes b, size_t o) { return klein_eind ? lees_u16_le(b, o) : lees_u16_be(b, o); };
    auto u32 = [&](Bytes b, size_t o) { return klein_eind ? lees_u32_le(b, o) : lees_u32_be(b, o); };
    const uint16_t soort = u16(ingang, 2);
    const uint64_t aantal = u32(ingang, 4);
    if (aantal == 0 || aantal > GROOTSTE_WAARDEN) return {};
    const uint64_t breedte = lijstbreedte(soort);
    Bytes bron = ingang.subspan(8, 4);
    if (aantal * breedte > 4) {
        auto buiten = lees_venster(v, u32(ingang, 8), aantal * breedte);
        if (!buiten) return {};
        bron = *buiten;
    }
    std::vector<uint64_t> uit;
    uit.reserve(static_cast<size_t>(aantal));
    for (uint64_t i = 0; i < aantal; ++i) uit.push_back(breedte == 2 ? u16(bron, i * 2) : u32(bron, i * 4));
    return uit;
}

std::optional<Treffer> tiff_lengte(Leesvenster& v) {
    auto kop = lees_venster(v, 0, 16);
    if (!kop) return std::nullopt;
    const bool klein = (*kop)[0] == 'I';
    const bool cr_kop = (*kop)[8] == 'C' && (*kop)[9] == 'R';
    auto u16 = [&](Bytes b, size_t o) -> uint64_t { return klein ? lees_u16_le(b, o) : lees_u16_be(b, o); };
    auto u32 = [&](Bytes b, size_t o) -> uint64_t { return klein ? lees_u32_le(b, o) : lees_u32_be(b, o); };

    // What earlier hits of the run learnt of the lists they read (absolute positions).
    Lijstgeheugen* lijsten = nullptr;
    Kladblok eigen_klad;
    Kladblok* klad = &eigen_klad;
    if (v.geheugen) {
        auto& slot = v.geheugen->per_regel["tiff"];
        if (!slot.has_value())
            slot = Tiffgeheugen{lijstgeheugen(8, static_cast<uint32_t>(GROOTSTE_OFFSET), GROOTSTE_IFDS), {}};
        auto& geheugen = std::any_cast<Tiffgeheugen&>(slot);
        lijsten = &geheugen.lijsten;
        klad = &geheugen.klad;
        klad->genomen.leeg();
        klad->doorlopen.leeg();
        klad->gelezen.leeg();
    }

    std::vector<uint64_t> stapel{u32(*kop, 4)};
    // The offsets taken on so far: each is waiting on the stack or visited (an offset is on the
    // stack at most once, and every one taken from it counts as visited).
    Sleutelset& genomen = klad->genomen;
    genomen.voeg_toe(stapel.front());
    // No more offsets are taken on than can still be visited, and only offsets that can be: one
    // outside the file's reach, visited already or already waiting would be passed over when its
    // turn came, so it takes no place that another could use. A crafted list of 100,000 SubIFDs
    // neither fills the stack nor crowds out the IFDs after it.
    auto vol = [&] { return genomen.grootte() >= GROOTSTE_IFDS; };
    // The end only grows: past what the caller can take, the hit has no file it would keep.
    auto te_ver = [&](uint64_t e) { return e > GROOTSTE_OFFSET || (v.dekking && e > *v.dekking); };
    // Every offset taken on is visited in its turn (no more are taken on than can be), so one whose
    // entry count lies past the source's end means no file, whatever comes before it: the hit stops
    // there, before it reads lists that could not change that. So does one whose entry count, in
    // memory already, puts its entries past the end, or whose IFD names by its entries alone an end
    // too far: its visit would stop the hit (the end then is at least what the IFD names), and a
    // chain whose IFDs lead to one such IFD through their lists is not walked to it list by list
    // in every hit.
    bool zeker_niets = false;
    auto duw = [&](uint64_t f) {
        if (f < 8 || f > GROOTSTE_OFFSET || genomen.bevat(f) || vol()) return;
        stapel.push_back(f);
        genomen.voeg_toe(f);
        if (f + 2 > v.grens) {
            zeker_niets = true;
            return;
        }
        const Bytes daar = venster_in_geheugen(v, f);  // reads nothing
        if (daar.size() < 2) return;
        const uint64_t n = u16(daar, 0);
        if (n == 0 || n > GROOTSTE_INGANGEN) return;
        if (f + 2 + 12 * n + 4 > v.grens) {  // its entries cannot be read
            zeker_niets = true;
            return;
        }
        if (daar.size() < 2 + 12 * n + 4) return;
        if (te_ver(verste_van_ingangen(daar.subspan(2, 12 * n + 4), n, klein, f + 2 + 12 * n + 4))) zeker_niets = true;
    };
    // Takes on the offsets of a SubIFD entry; false when the hit surely has no file. With the run's
    // memory only the list's first distinct values in range come here: the walk passes over a
    // value out of range or taken on before and takes on no more than GROOTSTE_IFDS in all, so the
    // rest of the list cannot change it. Once all of a run of such values went through duw, each
    // of them is visited or waiting for good: the same run again changes nothing.
    Sleutelset& doorlopen = klad->doorlopen;
    uint64_t doorlopen_ronde = lijsten ? lijsten->ronde : 0;
    auto neem_op = [&](const auto& waarden) {  // whether all of them went through duw
        for (uint64_t f2 : waarden) {
            if (vol() || zeker_niets) return false;
            duw(f2);
        }
        return true;
    };
    auto neem_subifds = [&](Bytes ingang) {
        const auto lijst = lijsten ? buiten_lijst(ingang, klein) : std::nullopt;
        if (!lijst) {
            neem_op(tiff_waarden(ingang, klein, v));
        } else if (const auto eerste = eerste_verschillende(*lijsten, v, *lijst, klein)) {
            if (doorlopen_ronde != lijsten->ronde) {
                doorlopen.leeg();
                doorlopen_ronde = lijsten->ronde;
            }
            if (!doorlopen.bevat(eerste->run) && neem_op(eerste->waarden)) doorlopen.voeg_toe(eerste->run);
        }
        return !zeker_niets;
    };
    // SubIFD lists already read in this hit (offset; count and width): reading one again adds
    // nothing.
    Sleutelset& gelezen_lijsten = klad->gelezen;
    // Strip or tile list pairs already measured in this hit, by the bytes of their two entries.
    std::set<std::array<uint8_t, 20>> gemeten_paren;
    uint32_t gezien = 0;
    uint64_t einde = 8;
    std::optional<std::string> merk;
    bool dng = false;
    std::vector<uint8_t> ifd;

    while (!stapel.empty()) {
        const uint64_t f = stapel.back();
        stapel.pop_back();
        if (f < 8 || f > GROOTSTE_OFFSET) continue;  // only the first offset comes here unchecked
        if (gezien >= GROOTSTE_IFDS) continue;
        auto telling = venster_u16(v, f, klein);
        if (!telling) return std::nullopt;
        const uint64_t n = *telling;
        if (n == 0 || n > GROOTSTE_INGANGEN) {
            if (gezien == 0) return std::nullopt;
            ++gezien;
            continue;
        }
        // A copy: reading value arrays below moves the window.
        auto lezing = lees_venster(v, f + 2, 12 * n + 4);
        if (!lezing) return std::nullopt;
        ifd.assign(lezing->begin(), lezing->end());
        const Bytes ingangen(ifd);
        einde = std::max(einde, f + 2 + 12 * n + 4);
        if (uint64_t volgende = u32(ingangen, 12 * n); volgende != 0) duw(volgende);
        if (zeker_niets || te_ver(verste_van_ingangen(ingangen, n, klein, einde))) return std::nullopt;

        // Of the strip or tile lists only the last of each kind counts: only those two are read,
        // after the entries, so that an IFD of a thousand such entries reads two lists, not 1000.
        std::optional<Bytes> offsets_ingang, tellingen_ingang;
        uint64_t jpeg_begin = 0, jpeg_lengte = 0;
        for (uint64_t i = 0; i < n; ++i) {
            Bytes ingang = ingangen.subspan(i * 12, 12);
            const uint64_t tag = u16(ingang, 0);
            const auto soort = static_cast<uint16_t>(u16(ingang, 2));
            const uint64_t aantal = u32(ingang, 4);
            const uint64_t waarde = u32(ingang, 8);
            const uint64_t grootte = datagrootte(soort, aantal);
            if (grootte > 4) einde = std::max(einde, waarde + grootte);
            switch (tag) {
                case 271:
                    if (!merk) {
                        const uint64_t lang = std::min<uint64_t>(aantal, 32);
                        std::optional<Bytes> tekst =
                            aantal <= 4 ? std::optional<Bytes>(ingang.subspan(8, lang)) : lees_venster(v, waarde, lang);
                        if (tekst) {
                            // Only the maker's leading ASCII word is compared, so upper-casing the
                            // ASCII letters of the bytes is all the text needs.
                            std::string m(tekst->begin(), tekst->end());
                            for (char& c : m)
                                if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
                            merk = std::move(m);
                        }
                    }
                    break;
                case 273: case 324: offsets_ingang = ingang; break;
                case 279: case 325: tellingen_ingang = ingang; break;
                case 330:
                    // Once the stack is full nothing more is taken on, so the list need not be read.
                    if (!vol() && gelezen_lijsten.voeg_toe(waarde, aantal << 3 | lijstbreedte(soort)) &&
                        !neem_subifds(ingang))
                        return std::nullopt;
                    break;
                case 513: jpeg_begin = waarde; break;
                case 514: jpeg_lengte = waarde; break;
                case 34665: duw(waarde); break;
                case 50706: dng = true; break;
                default: break;
            }
        }
        if (zeker_niets) return std::nullopt;
        if (offsets_ingang && tellingen_ingang) {
            // The same two entries (type, count, value) name the same two lists: a chain of IFDs
            // that all point at one pair of long lists reads them once.
            std::array<uint8_t, 20> sleutel{};
            std::copy_n(offsets_ingang->begin() + 2, 10, sleutel.begin());
            std::copy_n(tellingen_ingang->begin() + 2, 10, sleutel.begin() + 10);
            if (gemeten_paren.insert(sleutel).second)
                einde = std::max(einde, strookeinde(*offsets_ingang, *tellingen_ingang, klein, v, lijsten));
        }
        if (jpeg_lengte != 0) einde = std::max(einde, jpeg_begin + jpeg_lengte);
        ++gezien;
        if (te_ver(einde)) return std::nullopt;
    }
    if (einde < 64 || einde > GROOTSTE_OFFSET) return std::nullopt;
    return Treffer{std::string(soortwoord(cr_kop, dng, merk.value_or(""))), einde};
}

const Herkenner tiff_herkenner{"TIFF", "IM", tiff_handtekening, tiff_lengte, "IIMM"};

}  // namespace kern
