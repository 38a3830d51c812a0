// PSD and PSB: header, three length-prefixed sections, then the merged image data, raw or PackBits
// with a table of per-row byte counts. All numbers big-endian.
#include "kern/carve/herkenners.hpp"

namespace kern {

namespace {

constexpr uint64_t GROOTSTE_TABEL = 67108864;
constexpr uint64_t GROOTSTE_EINDE = 8589934592ULL;
constexpr uint64_t STUK_RIJEN = 65536;

bool psd_handtekening(Bytes p) { return begint_met(p, "8BPS") && p[4] == 0 && (p[5] == 1 || p[5] == 2); }

// A length-prefixed section at q: where it ends, or nothing.
std::optional<uint64_t> na_sectie(Leesvenster& v, uint64_t q, bool groot) {
    if (groot) {
        auto l = venster_u64(v, q, GROOT_EIND);
        auto na = som(q, 8);
        return l && na ? som(*na, *l) : std::nullopt;
    }
    auto l = venster_u32(v, q, GROOT_EIND);
    return l ? som(q + 4, *l) : std::nullopt;  // q is at most a few GiB here
}

}  // namespace

std::optional<Treffer> psd_lengte(Leesvenster& v) {
    auto kop = lees_venster(v, 0, 26);
    if (!kop) return std::nullopt;
    const uint64_t kanalen = lees_u16_be(*kop, 12);
    const uint64_t hoogte = lees_u32_be(*kop, 14);
    const uint64_t breedte = lees_u32_be(*kop, 18);
    const uint64_t diepte = lees_u16_be(*kop, 22);
    const bool groot = lees_u16_be(*kop, 4) != 1;  // version 2: the large-document form
    if (kanalen < 1 || kanalen > 56 || hoogte == 0 || breedte == 0) return std::nullopt;
    if (diepte != 1 && diepte != 8 && diepte != 16 && diepte != 32) return std::nullopt;

    auto na_kleuren = na_sectie(v, 26, false);                              // colour-mode data
    auto q = na_kleuren ? na_sectie(v, *na_kleuren, false) : std::nullopt;   // image resources
    auto d = q ? na_sectie(v, *q, groot) : std::nullopt;                     // layers and masks
    if (!d) return std::nullopt;
    auto compressie = venster_u16(v, *d, GROOT_EIND);
    auto data = som(*d, 2);
    if (!compressie || !data) return std::nullopt;

    const uint64_t rijen = kanalen * hoogte;  // 56 x 2^32 fits
    std::optional<uint64_t> omvang;
    if (*compressie == 0) {
        const uint64_t rijbytes = diepte == 1 ? (breedte + 7) / 8 : diepte * breedte / 8;
        omvang = product(rijen, rijbytes);
    } else if (*compressie == 1) {
        const uint64_t breedte_telling = groot ? 4 : 2;
        const uint64_t tabel = rijen * breedte_telling;
        if (tabel > GROOTSTE_TABEL) return std::nullopt;
        uint64_t totaal = tabel;
        for (uint64_t rij = 0; rij < rijen; rij += STUK_RIJEN) {
            const uint64_t aantal = std::min(STUK_RIJEN, rijen - rij);
            auto stuk = lees_venster(v, *data + rij * breedte_telling, aantal * breedte_telling);
            if (!stuk) return std::nullopt;
            for (uint64_t i = 0; i < aantal; ++i)
                totaal += groot ? lees_u32_be(*stuk, i * 4) : lees_u16_be(*stuk, i * 2);  // < 2^26 x 2^32
        }
        omvang = totaal;
    } else {
        return std::nullopt;  // ZIP-compressed image data: no length to find
    }
    auto einde = omvang ? som(*data, *omvang) : std::nullopt;
    if (!einde || *einde > GROOTSTE_EINDE) return std::nullopt;
    return Treffer{groot ? "psb" : "psd", *einde};
}

const Herkenner psd_herkenner{"PSD", "8", psd_handtekening, psd_lengte, "8B"};

}  // namespace kern
