#include "kern/stuklijst.hpp"

namespace kern {

namespace {

// The flags in a run's first byte; its bits 2 to 6 hold the count's lowest five bits, bit 7 says
// that the rest of the count follows.
constexpr uint8_t AANWEZIG = 0x01;
constexpr uint8_t MET_LCN = 0x02;  // a sparse run that names a cluster
constexpr uint8_t MEER = 0x80;

// Seven bits a byte, lowest first, the top bit set on every byte but the last.
void schrijf_getal(std::vector<uint8_t>& uit, uint64_t w) {
    while (w >= 0x80) {
        uit.push_back(static_cast<uint8_t>(w | 0x80));
        w >>= 7;
    }
    uit.push_back(static_cast<uint8_t>(w));
}

uint64_t lees_getal(const uint8_t*& plek) {
    uint64_t w = 0;
    for (unsigned schuif = 0;; schuif += 7) {
        const uint8_t b = *plek++;
        w |= static_cast<uint64_t>(b & 0x7F) << schuif;
        if (!(b & 0x80)) return w;
    }
}

// A distance between cluster numbers, modulo 2^64, with its sign in the lowest bit: near runs take
// one byte whichever way they lie.
uint64_t met_teken(uint64_t afstand) { return (afstand << 1) ^ (0 - (afstand >> 63)); }
uint64_t zonder_teken(uint64_t w) { return (w >> 1) ^ (0 - (w & 1)); }

}  // namespace

void StukLijst::Loper::lees(const uint8_t* plek) {
    hier_ = plek;
    if (plek == eind_) return;
    const uint8_t kop = *plek++;
    stuk_.aantal = (kop >> 2) & 0x1F;
    if (kop & MEER) stuk_.aantal |= lees_getal(plek) << 5;
    stuk_.aanwezig = kop & AANWEZIG;
    if (stuk_.aanwezig) {
        lcn_ += zonder_teken(lees_getal(plek));
        stuk_.lcn = lcn_;
    } else {
        stuk_.lcn = kop & MET_LCN ? lees_getal(plek) : 0;
    }
    volgende_ = plek;
}

StukLijst::StukLijst(std::initializer_list<Stuk> stukken) {
    for (const Stuk& s : stukken) push_back(s);
}

StukLijst::StukLijst(const std::vector<Stuk>& stukken) {
    for (const Stuk& s : stukken) push_back(s);
}

void StukLijst::push_back(const Stuk& stuk) {
    const bool met_lcn = !stuk.aanwezig && stuk.lcn != 0;
    const uint64_t rest = stuk.aantal >> 5;
    bytes_.push_back(static_cast<uint8_t>((stuk.aanwezig ? AANWEZIG : 0) | (met_lcn ? MET_LCN : 0) |
                                          (stuk.aantal & 0x1F) << 2 | (rest ? MEER : 0)));
    if (rest) schrijf_getal(bytes_, rest);
    if (stuk.aanwezig) {
        schrijf_getal(bytes_, met_teken(stuk.lcn - laatste_lcn_));
        laatste_lcn_ = stuk.lcn;
    } else if (met_lcn) {
        schrijf_getal(bytes_, stuk.lcn);
    }
    ++aantal_;
}

void StukLijst::voeg_toe(const StukLijst& ander) {
    for (const Stuk& s : ander) push_back(s);
}

}  // namespace kern
