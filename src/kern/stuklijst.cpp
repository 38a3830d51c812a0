#include "kern/stuklijst.hpp"

namespace kern {

namespace {

// Seven bits a byte, lowest first, the top bit set on every byte but the last; gives the place
// after the last byte written.
uint8_t* schrijf_getal(uint8_t* uit, uint64_t w) {
    while (w >= 0x80) {
        *uit++ = static_cast<uint8_t>(w | 0x80);
        w >>= 7;
    }
    *uit++ = static_cast<uint8_t>(w);
    return uit;
}

// A distance between cluster numbers, modulo 2^64, with its sign in the lowest bit: near runs take
// one byte whichever way they lie.
uint64_t met_teken(uint64_t afstand) { return (afstand << 1) ^ (0 - (afstand >> 63)); }

}  // namespace

StukLijst::StukLijst(std::initializer_list<Stuk> stukken) {
    for (const Stuk& s : stukken) push_back(s);
}

StukLijst::StukLijst(const std::vector<Stuk>& stukken) {
    for (const Stuk& s : stukken) push_back(s);
}

void StukLijst::push_back(const Stuk& stuk) {
    // The most a run takes: its first byte, nine more of the count and ten of a cluster number.
    uint8_t run[20];
    const bool met_lcn = !stuk.aanwezig && stuk.lcn != 0;
    const uint64_t rest = stuk.aantal >> 5;
    run[0] = static_cast<uint8_t>((stuk.aanwezig ? AANWEZIG : 0) | (met_lcn ? MET_LCN : 0) | (stuk.aantal & 0x1F) << 2 |
                                  (rest ? MEER : 0));
    uint8_t* eind = run + 1;
    if (rest) eind = schrijf_getal(eind, rest);
    if (stuk.aanwezig) {
        eind = schrijf_getal(eind, met_teken(stuk.lcn - laatste_lcn_));
        laatste_lcn_ = stuk.lcn;
    } else if (met_lcn) {
        eind = schrijf_getal(eind, stuk.lcn);
    }
    bytes_.insert(bytes_.end(), run, eind);
    ++aantal_;
}

void StukLijst::voeg_toe(const StukLijst& ander) {
    for (const Stuk& s : ander) push_back(s);
}

}  // namespace kern
