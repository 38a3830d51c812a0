// Windows bitmaps, read by hand: libvips has no loader of its own for them but ImageMagick's, which
// stays blocked.
#include "kern/beeld.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kern {

namespace {

// BI_RLE8 and BI_RLE4: runs and literal stretches of palette indexes, with escapes for the end of a
// row, the end of the picture and a jump. One index byte per pixel, rows bottom first; what no code
// reaches stays index 0. Runs are cut at the row's end and the data's end.
std::vector<uint8_t> rle_uitpakken(Bytes data, uint32_t breedte, uint32_t hoogte, uint32_t bits) {
    std::vector<uint8_t> uit(static_cast<size_t>(breedte) * hoogte, 0);
    uint64_t x = 0, y = 0;
    size_t i = 0;
    auto zet = [&](uint8_t index) {
        if (x < breedte && y < hoogte) uit[static_cast<size_t>(y * breedte + x)] = index;
        ++x;
    };
    while (i + 1 < data.size() && y < hoogte) {
        const uint8_t n = data[i], c = data[i + 1];
        i += 2;
        if (n > 0) {
            const uint64_t aantal = std::min<uint64_t>(n, breedte > x ? breedte - x : 0);
            for (uint64_t k = 0; k < aantal; ++k) zet(bits == 8 ? c : (k % 2 == 0 ? c >> 4 : c & 0x0F));
            x += n - aantal;
        } else if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            break;
        } else if (c == 2) {
            if (i + 1 >= data.size()) break;
            x += data[i];
            y += data[i + 1];
            i += 2;
        } else {
            const size_t bytes = bits == 8 ? c : (c + 1u) / 2;
            for (size_t k = 0; k < c; ++k) {
                const size_t o = bits == 8 ? i + k : i + k / 2;
                if (o >= data.size()) break;
                zet(bits == 8 ? data[o] : (k % 2 == 0 ? data[o] >> 4 : data[o] & 0x0F));
            }
            i += bytes + (bytes % 2);  // literal stretches end on a 16-bit boundary
        }
    }
    return uit;
}

}  // namespace

std::optional<BmpBeeld> bmp_lezen(Bytes data) {
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M') return std::nullopt;
    const uint64_t pixels_begin = lees_u32_le(data, 10);
    const uint32_t kopgrootte = lees_u32_le(data, 14);
    int64_t breedte = 0, hoogte = 0;
    uint32_t bits = 0, compressie = 0, kleuren = 0;
    if (kopgrootte == 12) {
        breedte = lees_u16_le(data, 18);
        hoogte = lees_u16_le(data, 20);
        bits = lees_u16_le(data, 24);
    } else if (kopgrootte >= 40 && past(data, 14, 40)) {
        breedte = static_cast<int32_t>(lees_u32_le(data, 18));
        hoogte = static_cast<int32_t>(lees_u32_le(data, 22));
        bits = lees_u16_le(data, 28);
        compressie = lees_u32_le(data, 30);
        kleuren = lees_u32_le(data, 46);
    } else {
        return std::nullopt;
    }
    const bool van_boven = hoogte < 0;
    if (hoogte < 0) hoogte = -hoogte;
    if (breedte <= 0 || hoogte <= 0 || breedte > INT32_MAX || hoogte > INT32_MAX) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
    const bool maskers = compressie == 3 || compressie == 6;
    const bool rle = (compressie == 1 && bits == 8) || (compressie == 2 && bits == 4);
    if (compressie != 0 && !rle && !(maskers && (bits == 16 || bits == 32))) return std::nullopt;

    // Rows of whole 32-bit words, bottom row first unless the height is negative. Run-length rows are
    // unpacked first into one index per pixel, for pictures of at most 64 million pixels.
    std::vector<uint8_t> uitgepakt;
    uint64_t rij = (static_cast<uint64_t>(breedte) * bits + 31) / 32 * 4;
    Bytes rijen;
    if (rle) {
        if (van_boven || static_cast<uint64_t>(breedte) * static_cast<uint64_t>(hoogte) > (64u << 20)) return std::nullopt;
        if (pixels_begin >= data.size()) return std::nullopt;
        uitgepakt = rle_uitpakken(data.subspan(static_cast<size_t>(pixels_begin)), static_cast<uint32_t>(breedte),
                                  static_cast<uint32_t>(hoogte), bits);
        rijen = uitgepakt;
        rij = static_cast<uint64_t>(breedte);
        bits = 8;
    } else {
        auto alle_rijen = product(rij, static_cast<uint64_t>(hoogte));
        auto stuk = alle_rijen ? plak(data, pixels_begin, *alle_rijen) : std::nullopt;
        if (!stuk) return std::nullopt;
        rijen = *stuk;
    }

    // The palette (blue, green, red and a reserved byte; 3 bytes in the old header) after the header.
    std::array<std::array<uint8_t, 3>, 256> palet{};
    if (bits <= 8) {
        const uint64_t maximum = uint64_t{1} << bits;
        const uint64_t aantal = kleuren == 0 || kleuren > maximum ? maximum : kleuren;
        const uint64_t stap = kopgrootte == 12 ? 3 : 4;
        for (uint64_t i = 0; i < aantal; ++i) {
            auto kleur = plak(data, 14 + uint64_t{kopgrootte} + i * stap, 3);
            if (!kleur) break;  // a short palette leaves black
            palet[i] = {(*kleur)[2], (*kleur)[1], (*kleur)[0]};
        }
    }
    std::array<uint32_t, 3> masker{0x7C00, 0x03E0, 0x001F};
    if (bits == 32) masker = {0x00FF0000, 0x0000FF00, 0x000000FF};
    if (maskers) {
        auto velden = plak(data, 54, 12);
        if (!velden) return std::nullopt;
        for (int i = 0; i < 3; ++i) masker[i] = lees_u32_le(*velden, static_cast<size_t>(i) * 4);
    }
    auto kanaal = [](uint32_t waarde, uint32_t m) -> uint8_t {
        if (m == 0) return 0;
        const int schuif = __builtin_ctz(m);
        const uint64_t hoogste = m >> schuif;
        return static_cast<uint8_t>(((waarde & m) >> schuif) * 255 / hoogste);
    };

    const uint64_t langste = std::max(breedte, hoogte);
    const uint64_t stap = std::max<uint64_t>(1, (langste + 2 * VOORBEELD_ZIJDE - 1) / (2 * VOORBEELD_ZIJDE));
    BmpBeeld uit;
    uit.breedte = static_cast<uint32_t>(breedte);
    uit.hoogte = static_cast<uint32_t>(hoogte);
    RgbBeeld& b = uit.beeld;
    b.breedte = static_cast<uint32_t>((breedte + stap - 1) / stap);
    b.hoogte = static_cast<uint32_t>((hoogte + stap - 1) / stap);
    b.pixels.resize(static_cast<size_t>(b.breedte) * b.hoogte * 3);
    for (uint32_t y = 0; y < b.hoogte; ++y) {
        const uint64_t bron_y = y * stap;
        const uint64_t opslag_y = van_boven ? bron_y : static_cast<uint64_t>(hoogte) - 1 - bron_y;
        const Bytes r = rijen.subspan(static_cast<size_t>(opslag_y * rij), static_cast<size_t>(rij));
        uint8_t* doel = b.pixels.data() + static_cast<size_t>(y) * b.breedte * 3;
        for (uint32_t x = 0; x < b.breedte; ++x, doel += 3) {
            const uint64_t bx = x * stap;
            std::array<uint8_t, 3> kleur{};
            if (bits <= 8) {
                const uint64_t bit = bx * bits;
                const unsigned index = (r[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                kleur = palet[index];
            } else if (bits == 24) {
                kleur = {r[bx * 3 + 2], r[bx * 3 + 1], r[bx * 3]};
            } else {
                const uint32_t waarde = bits == 16 ? lees_u16_le(r, bx * 2) : lees_u32_le(r, bx * 4);
                kleur = {kanaal(waarde, masker[0]), kanaal(waarde, masker[1]), kanaal(waarde, masker[2])};
            }
            std::memcpy(doel, kleur.data(), 3);
        }
    }
    return uit;
}

}  // namespace kern
