#pragma once
// The deep scan's reads, each made by a few threads at once: the pieces of one read are read side by
// side (several reads in flight on a disk, several cores copying from the cache), and each thread
// makes the signature tests of the block starts of its own piece while they are in its cache.
// Only the read the walk asks for is made, never one ahead, so the walk still jumps over found files
// without reading them; the bytes, the count of unreadable pieces and the candidate block starts are
// exactly those of one read made piece after piece.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "kern/bron.hpp"
#include "kern/bytes.hpp"
#include "platform/schrijven.hpp"

namespace kern {

struct Herkenner;

// A block start of a read that may hold a signature: its two first bytes can begin one and, when its
// whole probe window of 64 bytes arrived in one piece (getest), the recogniser that accepts it.
struct Kandidaat {
    uint64_t blok = 0;
    const Herkenner* herkenner = nullptr;
    bool getest = false;
};

// The recogniser whose signature test accepts the probe window (32 to 64 bytes), or none.
const Herkenner* herken(Bytes probe);

// One read of the walk at positie, widened to whole 4096-byte units of the medium.
struct Leesronde {
    uint64_t voor = 0;      // bytes of the widening before positie
    uint64_t binnen = 0;    // bytes from positie on that arrived
    uint32_t slecht = 0;    // unreadable 4096-byte pieces, read as zeros
    std::vector<Kandidaat> kandidaten;  // in block order
    const uint8_t* buffer() const { return opslag.data() + voor; }
    // Page-aligned, so that the system's copies from its cache run at full speed (a copy to an
    // address off by 16 bytes from the page it comes from ran three times slower).
    platform::UitgelijndeBuffer opslag{0};
};

class Leesploeg {
public:
    // With 0 helpers every piece is read on the walk's thread.
    Leesploeg(const Bron& bron, uint64_t blok, uint64_t leesgrootte, unsigned helpers);
    Leesploeg(const Leesploeg&) = delete;
    Leesploeg& operator=(const Leesploeg&) = delete;
    ~Leesploeg();

    // The read at positie; valid until the next call.
    const Leesronde& lees(uint64_t positie);

private:
    struct Stuk {
        uint64_t van = 0, n = 0;  // in the widened read
        uint64_t gedekt = 0;
        uint32_t slecht = 0;
        std::vector<Kandidaat> kandidaten;
    };
    void lees_stuk(Stuk& stuk) const;
    void werk();
    void helper();

    const Bron& bron_;
    const uint64_t blok_;
    const uint64_t leesgrootte_;
    Leesronde ronde_;
    uint64_t positie_ = 0;
    uint64_t te_lezen_ = 0;
    uint64_t blokken_ = 0;
    std::vector<Stuk> stukken_;
    // The pieces of the current read are handed out under the lock; a round ends when all are done.
    std::mutex slot_;
    std::condition_variable gewekt_;
    size_t volgende_ = 0;
    size_t bezig_ = 0;
    uint64_t ronde_nummer_ = 0;
    bool einde_ = false;
    std::exception_ptr fout_;
    const unsigned helpers_;
    std::vector<std::thread> draden_;
};

}  // namespace kern
