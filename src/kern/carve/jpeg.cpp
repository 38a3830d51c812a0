// JPEG: walk the markers from the start of image; a scan's entropy-coded data are searched for the
// next marker. The end is the end-of-image marker.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "kern/carve/herkenners.hpp"
#include "kern/carve/looppad.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_POSITIE = 209715200;  // a damaged marker chain stops here

bool jpeg_handtekening(Bytes p) {
    if (p.size() < 4 || p[0] != 0xFF || p[1] != 0xD8 || p[2] != 0xFF) return false;
    uint8_t m = p[3];
    return (m >= 0xE0 && m <= 0xEF) || m == 0xC0 || m == 0xC2 || m == 0xC4 || m == 0xDB || m == 0xFE;
}

bool herstart_of_vulling(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }
// A marker byte after which the walk takes a step of one byte (a fill byte) or two (a restart).
bool kleine_stap(uint8_t m) { return m == 0xFF || herstart_of_vulling(m); }

// The first index in [van, tot) of b whose byte is not 0xFF, else tot.
size_t na_vulling(Bytes b, size_t van, size_t tot) {
    size_t i = van;
    for (uint64_t w; i + 8 <= tot; i += 8) {
        std::memcpy(&w, b.data() + i, 8);
        if (w != ~uint64_t{0}) break;
    }
    while (i < tot && b[i] == 0xFF) ++i;
    return i;
}

// From hit-relative p, where a fill byte or a restart marker starts (`zicht`: the bytes from p on
// in memory, at least 4), the steps of fill bytes and restarts that follow, taken as one (see
// RUSTPUNT): up to the first position that starts anything else, lies past `grens` or reaches the
// rustpunt. Every position on the way reads its 4 bytes as a step of its own would, so the reads,
// the failures and the end are those of the steps one by one.
Kettingstap kleine_stappen(Leesvenster& v, uint64_t p, Bytes zicht, uint64_t grens) {
    const uint64_t stop = std::min(volgend_rustpunt(v, p), grens + 1);
    uint64_t begin = p;  // where zicht starts
    uint64_t y = p;      // a step of the run: zicht holds its 4 bytes, FF and a small step's byte
    for (;;) {
        const uint8_t m = zicht[y - begin + 1];
        if (m == 0xFF) {
            // A row of fill bytes: every FF followed by FF is a step of one byte, up to the last FF.
            const uint64_t tot = std::min(stop, begin + zicht.size() - 3);  // steps below it are in zicht
            const uint64_t k = begin + na_vulling(zicht, y - begin + 1, tot - begin + 1);
            if (k > tot) {
                y = tot;
            } else if (herstart_of_vulling(zicht[k - begin])) {
                y = k + 1;
            } else {
                return {Afloop::Open, k - 1 - p};  // the row's last FF starts a marker
            }
        } else {
            y += 2;
            // A row of restarts: four at a time while they are FF D0..D7 and all four are steps
            // in zicht below the stop.
            if constexpr (std::endian::native == std::endian::little) {
                for (uint64_t w; y + 6 < stop && y + 10 <= begin + zicht.size(); y += 8) {
                    std::memcpy(&w, zicht.data() + (y - begin), 8);
                    if ((w & 0xF8FFF8FFF8FFF8FFULL) != 0xD0FFD0FFD0FFD0FFULL) break;
                }
            }
        }
        if (y >= stop) return {Afloop::Open, y - p};
        if (y + 4 > begin + zicht.size()) {
            auto verder = lees_venster_ruim(v, y, 4);
            if (!verder) return {Afloop::Niets};
            zicht = *verder;
            begin = y;
        }
        if (zicht[y - begin] != 0xFF || !kleine_stap(zicht[y - begin + 1])) return {Afloop::Open, y - p};
    }
}

// In the entropy-coded data of a scan, FF 00 is a stuffed byte, FF D0..D7 a restart and FF FF a
// fill byte. From hit-relative q: the next FF that is not a fill byte (the last of a row of FFs)
// and the byte after it. Bytes already in memory are looked at there; beyond them the FF is
// searched through zoek_vooruit and its memory and the byte after it read on its own, so the reads
// are those of taking the FFs one at a time.
struct MarkerInScan {
    uint64_t plek = 0;
    uint8_t na = 0;
};
std::optional<MarkerInScan> volgende_ff(Leesvenster& v, uint64_t q) {
    const Bytes hier = venster_in_geheugen(v, q);
    std::optional<uint64_t> ff;
    const void* f = hier.empty() ? nullptr : std::memchr(hier.data(), 0xFF, hier.size());
    if (f) ff = q + static_cast<uint64_t>(static_cast<const uint8_t*>(f) - hier.data());
    else ff = zoek_vooruit(v, q, std::string_view("\xFF", 1));
    if (!ff) return std::nullopt;
    uint64_t na = *ff + 1;
    for (;;) {
        const Bytes rij = venster_in_geheugen(v, na);
        if (rij.empty()) {
            auto b = venster_u8(v, na);
            if (!b) return std::nullopt;
            if (*b != 0xFF) return MarkerInScan{na - 1, *b};
            ++na;
            continue;
        }
        const size_t k = na_vulling(rij, 0, rij.size());
        na += k;
        if (k < rij.size()) return MarkerInScan{na - 1, rij[k]};
    }
}

// How the walk ended: at an end-of-image marker between segments, which needs two segments before
// it, or inside a scan's data, which needs none.
constexpr uint8_t EINDE_NA_MARKERS = 1;
constexpr uint8_t EINDE_IN_SCAN = 2;

}  // namespace

std::optional<Treffer> jpg_lengte(Leesvenster& v) {
    // One step of the marker walk at hit-relative p: a marker, or a scan header with its
    // entropy-coded data up to the next marker. A marked step is a segment.
    auto stap = [&](uint64_t p, uint8_t) -> Kettingstap {
        auto kop = lees_venster_ruim(v, p, 4);
        if (!kop || (*kop)[0] != 0xFF) return {Afloop::Niets};
        const uint8_t m = (*kop)[1];
        if (kleine_stap(m)) return kleine_stappen(v, p, *kop, GROOTSTE_POSITIE);  // fill bytes, restarts
        if (m == 0xD8) return {Afloop::Niets};
        if (m == 0xD9) return {Afloop::Klaar, 2, 0, false, EINDE_NA_MARKERS};
        const uint16_t l = lees_u16_be(*kop, 2);
        if (l < 2) return {Afloop::Niets};
        if (m != 0xDA) return {Afloop::Open, 2ULL + l, 0, true};
        uint64_t q = p + 2 + l;
        for (;;) {
            auto ff = volgende_ff(v, q);
            if (!ff) return {Afloop::Niets};
            if (ff->na == 0x00 || (ff->na >= 0xD0 && ff->na <= 0xD7)) {
                q = ff->plek + 2;
            } else if (ff->na == 0xD9) {
                return {Afloop::Klaar, ff->plek + 2 - p, 0, false, EINDE_IN_SCAN};
            } else {
                return {Afloop::Open, ff->plek - p, 0, true};  // the scan itself counts as a segment
            }
        }
    };
    // Positions past the limit end the walk with no file; the search through a scan's data is
    // bounded only by the end of the source. basis + limit does not overflow (basis < 2^63).
    Ketting eigen;
    const KettingLoop loop = loop_ketting(eigen, v.geheugen, "jpeg", v, v.basis + 2, 0, v.basis + GROOTSTE_POSITIE,
                                          UINT64_MAX, stap);
    if (loop.pad->afloop != Afloop::Klaar) return std::nullopt;
    if (loop.pad->uitgang == EINDE_NA_MARKERS && loop.merken() < 2) return std::nullopt;
    return Treffer{"jpg", loop.pad->verder - v.basis};
}

const Herkenner jpeg_herkenner{"JPEG", "\xFF", jpeg_handtekening, jpg_lengte, "\xFF\xD8"};

}  // namespace kern
