#include "kern/carve/leesploeg.hpp"

#include <algorithm>
#include <array>

#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

constexpr uint64_t EENHEID = 4096;  // the medium's read unit
constexpr uint64_t KLEINSTE_PROEF = 32;
constexpr uint64_t STUK = 1048576;  // the pieces a read is made in

// Whether a block that begins with these two bytes (first byte high) can hold any signature: one bit
// per pair, 8 KiB, so the test of a block start stays in the fastest cache.
using Paren = std::array<uint64_t, 1024>;

const Paren& mogelijke_paren() {
    static const Paren tabel = [] {
        Paren uit{};
        auto zet = [&](unsigned paar) { uit[paar / 64] |= 1ULL << (paar % 64); };
        for (const Herkenner* h : herkenners()) {
            if (h->begin_paren.empty()) {
                for (char c : h->eerste_bytes)
                    for (unsigned tweede = 0; tweede < 256; ++tweede) zet(static_cast<uint8_t>(c) << 8 | tweede);
            } else {
                for (size_t i = 0; i + 1 < h->begin_paren.size(); i += 2)
                    zet(static_cast<uint8_t>(h->begin_paren[i]) << 8 | static_cast<uint8_t>(h->begin_paren[i + 1]));
            }
        }
        return uit;
    }();
    return tabel;
}

inline bool kan_beginnen(const Paren& paren, const uint8_t* blok) {
    unsigned paar = static_cast<unsigned>(blok[0]) << 8 | blok[1];
    return (paren[paar / 64] >> (paar % 64)) & 1;
}

constexpr uint64_t GROOTSTE_PROEF = 64;

// The recognisers by the first byte of a block: random data asks at most one or two of them.
const std::array<std::vector<const Herkenner*>, 256>& per_eerste_byte() {
    static const auto index = [] {
        std::array<std::vector<const Herkenner*>, 256> uit;
        for (const Herkenner* h : herkenners())
            for (char c : h->eerste_bytes) uit[static_cast<uint8_t>(c)].push_back(h);
        return uit;
    }();
    return index;
}

}  // namespace

const Herkenner* herken(Bytes probe) {
    for (const Herkenner* h : per_eerste_byte()[probe[0]])
        if (h->handtekening(probe)) return h;
    return nullptr;
}

Leesploeg::Leesploeg(const Bron& bron, uint64_t blok, uint64_t leesgrootte, unsigned helpers)
    : bron_(bron), blok_(blok), leesgrootte_(leesgrootte), helpers_(helpers) {
    // Room for the read to start and end on whole 4096-byte units of the medium.
    ronde_.opslag = platform::UitgelijndeBuffer(static_cast<size_t>(leesgrootte + 2 * EENHEID));
}

Leesploeg::~Leesploeg() {
    {
        std::lock_guard slot(slot_);
        einde_ = true;
    }
    gewekt_.notify_all();
    for (auto& d : draden_) d.join();
}

// The blocks whose first byte lies in [van, tot) of the widened read.
static std::pair<uint64_t, uint64_t> blokken_tussen(uint64_t van, uint64_t tot, uint64_t voor, uint64_t blok, uint64_t blokken) {
    auto eerste_vanaf = [&](uint64_t byte) { return byte > voor ? std::min(blokken, (byte - voor + blok - 1) / blok) : 0; };
    return {eerste_vanaf(van), eerste_vanaf(tot)};
}

// Reads one piece and looks at the pairs that lie wholly in what arrived of it; a pair across the end
// of a piece is looked at by lees() once the next piece is in.
void Leesploeg::lees_stuk(Stuk& stuk) const {
    auto doel = ronde_.opslag.span().subspan(static_cast<size_t>(stuk.van), static_cast<size_t>(stuk.n));
    GatenLezing lezing = lees_met_gaten(bron_, positie_ - ronde_.voor + stuk.van, doel);
    stuk.gedekt = lezing.gedekt;
    stuk.slecht = lezing.slecht;
    stuk.kandidaten.clear();
    if (lezing.gedekt < 2) return;
    const uint64_t voor = ronde_.voor;
    const auto [begin, eind] = blokken_tussen(stuk.van, stuk.van + lezing.gedekt - 1, voor, blok_, blokken_);
    const uint8_t* buffer = ronde_.buffer();
    const Paren& paren = mogelijke_paren();
    const uint64_t binnen_stuk = stuk.van + lezing.gedekt;  // end of what arrived, in the widened read
    for (uint64_t i = begin; i < eind; ++i) {
        if (!kan_beginnen(paren, buffer + i * blok_)) continue;
        // A whole probe window in this piece and inside the read is the window the walk would test.
        const uint64_t b = voor + i * blok_;
        if (b + GROOTSTE_PROEF <= binnen_stuk && i * blok_ + GROOTSTE_PROEF <= te_lezen_) {
            const Herkenner* h = herken(Bytes(buffer + i * blok_, GROOTSTE_PROEF));
            if (h) stuk.kandidaten.push_back(Kandidaat{i, h, true});
        } else {
            stuk.kandidaten.push_back(Kandidaat{i, nullptr, false});
        }
    }
}

void Leesploeg::werk() {
    std::unique_lock wacht(slot_);
    while (volgende_ < stukken_.size() && !fout_) {
        Stuk& stuk = stukken_[volgende_++];
        ++bezig_;
        wacht.unlock();
        std::exception_ptr fout;
        try {
            lees_stuk(stuk);
        } catch (...) {
            fout = std::current_exception();
        }
        wacht.lock();
        if (fout && !fout_) fout_ = fout;
        --bezig_;
    }
    gewekt_.notify_all();
}

void Leesploeg::helper() {
    uint64_t gezien = 0;
    std::unique_lock wacht(slot_);
    while (true) {
        gewekt_.wait(wacht, [&] { return einde_ || (ronde_nummer_ != gezien && volgende_ < stukken_.size()); });
        if (einde_) return;
        gezien = ronde_nummer_;
        wacht.unlock();
        werk();
        wacht.lock();
    }
}

const Leesronde& Leesploeg::lees(uint64_t positie) {
    const uint64_t lengte = bron_.lengte;
    const uint64_t rest = lengte - positie;
    const uint64_t te_lezen = std::min(leesgrootte_, rest);
    const uint64_t voor = std::min((bron_.begin + positie) % EENHEID, positie);
    const uint64_t eind = positie + te_lezen;
    const uint64_t na = std::min((EENHEID - (bron_.begin + eind) % EENHEID) % EENHEID, lengte - eind);
    const uint64_t breed = voor + te_lezen + na;
    {
        std::lock_guard slot(slot_);
        positie_ = positie;
        te_lezen_ = te_lezen;
        blokken_ = std::min(leesgrootte_ / blok_, rest / blok_ + (rest % blok_ != 0));
        ronde_.voor = voor;
        // Pieces of 1 MiB on the medium's 4096-byte units, so each unit is read (and counted when
        // unreadable) exactly as by one read.
        stukken_.clear();
        for (uint64_t van = 0; van < breed;) {
            const uint64_t n = std::min(STUK - (bron_.begin + positie - voor + van) % EENHEID, breed - van);
            stukken_.push_back(Stuk{van, n, 0, 0, {}});
            van += n;
        }
        volgende_ = 0;
        ++ronde_nummer_;
        if (draden_.empty() && stukken_.size() > 1)
            for (unsigned d = 0; d < helpers_; ++d) draden_.emplace_back([this] { helper(); });
    }
    gewekt_.notify_all();
    werk();
    {
        std::unique_lock wacht(slot_);
        gewekt_.wait(wacht, [&] { return bezig_ == 0 && (volgende_ >= stukken_.size() || fout_); });
        if (fout_) std::rethrow_exception(fout_);
    }

    // As one read made piece after piece: it ends at the first piece that came back short (the
    // source ended early), and only the pieces up to it count. A block needs 32 bytes that arrived.
    uint64_t gedekt = 0;
    ronde_.slecht = 0;
    size_t stukken = 0;
    while (stukken < stukken_.size()) {
        const Stuk& stuk = stukken_[stukken++];
        gedekt += stuk.gedekt;
        ronde_.slecht += stuk.slecht;
        if (stuk.gedekt < stuk.n) break;
    }
    ronde_.binnen = gedekt > voor ? std::min(gedekt - voor, te_lezen) : 0;
    const uint64_t binnen = ronde_.binnen;
    const uint64_t tot = std::min(blokken_, binnen >= KLEINSTE_PROEF ? (binnen - KLEINSTE_PROEF) / blok_ + 1 : 0);
    const uint8_t* buffer = ronde_.buffer();
    const Paren& paren = mogelijke_paren();
    ronde_.kandidaten.clear();
    for (size_t s = 0; s < stukken; ++s) {
        const Stuk& stuk = stukken_[s];
        for (const Kandidaat& k : stuk.kandidaten)
            if (k.blok < tot) ronde_.kandidaten.push_back(k);
        // The block whose first byte is the last byte of this piece, if any.
        if (stuk.gedekt == stuk.n && stuk.n > 0) {
            const auto [begin, eind] = blokken_tussen(stuk.van + stuk.n - 1, stuk.van + stuk.n, voor, blok_, blokken_);
            for (uint64_t i = begin; i < eind; ++i)
                if (i < tot && kan_beginnen(paren, buffer + i * blok_)) ronde_.kandidaten.push_back(Kandidaat{i, nullptr, false});
        }
    }
    return ronde_;
}

}  // namespace kern
