#pragma once
// Where a file's data lies: one run of clusters (Stuk) and the packed list of a file's runs
// (StukLijst). A found file keeps its runs as long as the result lives, and a damaged or hostile file
// table can give tens of thousands of files hundreds of runs each: packed the way the disk's own run
// lists are, they take about the bytes the table spends on them instead of ten times as many.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace kern {

// One run of a run list. A sparse run (aanwezig false) has no clusters and reads as zeros.
struct Stuk {
    bool aanwezig = false;
    uint64_t lcn = 0;
    uint64_t aantal = 0;
    bool operator==(const Stuk&) const = default;
};

// The runs of one stream in order, read back one by one. Per run a variable-length count with the
// run's flags in its first byte, then for a present run the distance to the previous present run's
// first cluster (signed, variable length) and for a sparse run that names a cluster that cluster.
class StukLijst {
public:
    // Decodes one run at a time; the run it stands on lives in the walker itself.
    class Loper {
    public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;
        using value_type = Stuk;
        using difference_type = std::ptrdiff_t;
        using reference = const Stuk&;
        using pointer = const Stuk*;

        Loper() = default;
        const Stuk& operator*() const { return stuk_; }
        const Stuk* operator->() const { return &stuk_; }
        Loper& operator++() {
            lees(volgende_);
            return *this;
        }
        Loper operator++(int) {
            Loper was = *this;
            ++*this;
            return was;
        }
        bool operator==(const Loper& ander) const { return hier_ == ander.hier_; }

    private:
        friend class StukLijst;
        Loper(const uint8_t* begin, const uint8_t* eind) : eind_(eind) { lees(begin); }
        // Here, not in the source file: every walk over a file's runs calls it once a run.
        void lees(const uint8_t* plek) {
            hier_ = plek;
            if (plek == eind_) return;
            const uint8_t kop = *plek++;
            stuk_.aantal = (kop >> 2) & 0x1F;
            if (kop & MEER) stuk_.aantal |= lees_getal(plek) << 5;
            stuk_.aanwezig = kop & AANWEZIG;
            if (stuk_.aanwezig) {
                const uint64_t w = lees_getal(plek);
                lcn_ += (w >> 1) ^ (0 - (w & 1));  // the sign sits in the lowest bit
                stuk_.lcn = lcn_;
            } else {
                stuk_.lcn = kop & MET_LCN ? lees_getal(plek) : 0;
            }
            volgende_ = plek;
        }

        const uint8_t* hier_ = nullptr;      // the current run's first byte; eind_ past the last run
        const uint8_t* volgende_ = nullptr;  // the next run's first byte
        const uint8_t* eind_ = nullptr;
        uint64_t lcn_ = 0;  // first cluster of the last present run read
        Stuk stuk_;
    };

    StukLijst() = default;
    StukLijst(std::initializer_list<Stuk> stukken);
    StukLijst(const std::vector<Stuk>& stukken);  // NOLINT: a list of runs is a run list

    void push_back(const Stuk& stuk);
    void voeg_toe(const StukLijst& ander);  // the runs of ander after these

    size_t size() const { return aantal_; }
    bool empty() const { return aantal_ == 0; }
    Stuk front() const { return *begin(); }  // only when not empty
    Loper begin() const { return Loper(bytes_.data(), bytes_.data() + bytes_.size()); }
    Loper end() const { return Loper(bytes_.data() + bytes_.size(), bytes_.data() + bytes_.size()); }

    // Gives back the room reserved for runs still to come; for a list that is kept.
    void shrink_to_fit() { bytes_.shrink_to_fit(); }
    // The heap bytes the list holds.
    size_t opslag_bytes() const { return bytes_.capacity(); }

    bool operator==(const StukLijst&) const = default;

private:
    // The flags in a run's first byte; its bits 2 to 6 hold the count's lowest five bits, bit 7 says
    // that the rest of the count follows.
    static constexpr uint8_t AANWEZIG = 0x01;
    static constexpr uint8_t MET_LCN = 0x02;  // a sparse run that names a cluster
    static constexpr uint8_t MEER = 0x80;

    // Seven bits a byte, lowest first, the top bit set on every byte but the last.
    static uint64_t lees_getal(const uint8_t*& plek) {
        uint64_t w = 0;
        for (unsigned schuif = 0;; schuif += 7) {
            const uint8_t b = *plek++;
            w |= static_cast<uint64_t>(b & 0x7F) << schuif;
            if (!(b & 0x80)) return w;
        }
    }

    std::vector<uint8_t> bytes_;
    uint64_t aantal_ = 0;
    uint64_t laatste_lcn_ = 0;  // first cluster of the last present run, where the next distance starts
};

}  // namespace kern
