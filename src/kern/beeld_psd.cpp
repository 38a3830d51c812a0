// The composite image of Photoshop files, read by hand: no library reads PSD with checked offsets.
#include "kern/beeld.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kern {

void packbits_uitpakken(Bytes ingepakt, std::span<uint8_t> rij) {
    size_t i = 0;
    size_t uit = 0;
    while (uit < rij.size() && i < ingepakt.size()) {
        auto n = static_cast<int8_t>(ingepakt[i++]);
        if (n >= 0) {
            size_t aantal = std::min<size_t>({static_cast<size_t>(n) + 1, rij.size() - uit, ingepakt.size() - i});
            std::memcpy(rij.data() + uit, ingepakt.data() + i, aantal);
            uit += aantal;
            i += aantal;
        } else if (n != -128) {
            if (i >= ingepakt.size()) break;
            uint8_t waarde = ingepakt[i++];
            size_t aantal = std::min<size_t>(static_cast<size_t>(1 - n), rij.size() - uit);
            std::memset(rij.data() + uit, waarde, aantal);
            uit += aantal;
        }
    }
}

std::optional<RgbBeeld> psd_samengesteld(Bytes data) {
    if (data.size() < 30 || std::memcmp(data.data(), "8BPS", 4) != 0) return std::nullopt;
    const bool psb = lees_u16_be(data, 4) == 2;
    const uint32_t kanalen = lees_u16_be(data, 12);
    const uint32_t hoogte = lees_u32_be(data, 14);
    const uint32_t breedte = lees_u32_be(data, 18);
    const uint32_t diepte = lees_u16_be(data, 22);
    const uint32_t modus = lees_u16_be(data, 24);
    if (hoogte == 0 || breedte == 0 || (diepte != 8 && diepte != 16)) return std::nullopt;
    if (static_cast<uint64_t>(hoogte) * breedte > GROOTSTE_PIXELS) return std::nullopt;
    if (kanalen == 0) return std::nullopt;
    const uint64_t bps = diepte / 8;

    // Colour-mode data, image resources, layer and mask section, then the image data.
    const uint64_t kleurlengte = lees_u32_be(data, 26);
    auto na_kleur = som(30, kleurlengte);
    if (!na_kleur || !past(data, *na_kleur, 4)) return std::nullopt;
    auto lagen = som(*na_kleur + 4, lees_u32_be(data, *na_kleur));
    if (!lagen) return std::nullopt;
    const uint64_t veldbreedte = psb ? 8 : 4;
    auto veld = plak(data, *lagen, veldbreedte);
    if (!veld) return std::nullopt;
    const uint64_t laaglengte = psb ? lees_u64_be(*veld, 0) : lees_u32_be(*veld, 0);
    auto beelddata = som(*lagen + veldbreedte, laaglengte);
    if (!beelddata) return std::nullopt;
    auto compressieveld = plak(data, *beelddata, 2);
    if (!compressieveld) return std::nullopt;
    const uint16_t compressie = lees_u16_be(*compressieveld, 0);
    if (compressie > 1) return std::nullopt;
    const uint64_t pixels_begin = *beelddata + 2;

    // Whole steps: every u-th row and column, the first (high) byte of a sample.
    const uint64_t langste = std::max(breedte, hoogte);
    const uint32_t stap = static_cast<uint32_t>(std::max<uint64_t>(1, (langste + VOORBEELD_ZIJDE - 1) / VOORBEELD_ZIJDE));
    const auto uit_b = static_cast<uint32_t>((uint64_t{breedte} + stap - 1) / stap);
    const auto uit_h = static_cast<uint32_t>((uint64_t{hoogte} + stap - 1) / stap);
    const uint32_t vlakken = std::min<uint32_t>(kanalen, 4);
    const size_t vlakgrootte = static_cast<size_t>(uit_b) * uit_h;
    std::vector<std::vector<uint8_t>> vlak(vlakken, std::vector<uint8_t>(vlakgrootte, 0));
    const uint64_t rijbytes = breedte * bps;

    auto neem_rij = [&](Bytes rij, uint32_t kanaal, uint32_t uit_rij) {
        uint8_t* doel = vlak[kanaal].data() + static_cast<size_t>(uit_rij) * uit_b;
        for (uint32_t x = 0; x < uit_b; ++x) {
            uint64_t o = static_cast<uint64_t>(x) * stap * bps;
            doel[x] = o < rij.size() ? rij[o] : 0;
        }
    };

    if (compressie == 0) {
        auto kanaalbytes = product(rijbytes, hoogte);
        if (!kanaalbytes) return std::nullopt;
        for (uint32_t k = 0; k < vlakken; ++k) {
            for (uint32_t r = 0; r < uit_h; ++r) {
                uint64_t y = static_cast<uint64_t>(r) * stap;
                auto begin = som(pixels_begin, *kanaalbytes * k + y * rijbytes);  // both below 2^33 * 2^29
                if (!begin) return std::nullopt;
                auto rij = plak(data, *begin, rijbytes);
                if (!rij) return std::nullopt;
                neem_rij(*rij, k, r);
            }
        }
    } else {
        // A table of packed row lengths, one per row of every channel, then the rows in channel order.
        const uint64_t tel_breedte = psb ? 4 : 2;
        auto rijen = product(hoogte, kanalen);
        auto tabel_lengte = rijen ? product(*rijen, tel_breedte) : std::nullopt;
        auto tabel = tabel_lengte ? plak(data, pixels_begin, *tabel_lengte) : std::nullopt;
        if (!tabel) return std::nullopt;
        uint64_t pos = pixels_begin + *tabel_lengte;
        // The row buffer needs no more than the packed bytes can fill (a header and a byte give at most
        // 128 bytes): a header claiming a huge width on a small file stays small here.
        std::vector<uint8_t> rij;
        for (uint32_t k = 0; k < vlakken; ++k) {
            for (uint32_t y = 0; y < hoogte; ++y) {
                uint64_t index = static_cast<uint64_t>(k) * hoogte + y;
                uint64_t lengte = psb ? lees_u32_be(*tabel, index * 4) : lees_u16_be(*tabel, index * 2);
                if (y % stap == 0) {
                    auto ingepakt = plak(data, pos, lengte);
                    if (!ingepakt) return std::nullopt;
                    rij.assign(static_cast<size_t>(std::min<uint64_t>(rijbytes, lengte * 128)), 0);
                    packbits_uitpakken(*ingepakt, rij);
                    neem_rij(rij, k, y / stap);
                }
                pos += lengte;  // at most 2^32 rows of at most 2^32 bytes each
            }
        }
    }

    RgbBeeld uit;
    uit.breedte = uit_b;
    uit.hoogte = uit_h;
    uit.pixels.resize(vlakgrootte * 3);
    auto zet = [&](auto kleur) {
        for (size_t i = 0; i < vlakgrootte; ++i) {
            auto [r, g, b] = kleur(i);
            uit.pixels[i * 3] = r;
            uit.pixels[i * 3 + 1] = g;
            uit.pixels[i * 3 + 2] = b;
        }
    };
    using Rgb = std::array<uint8_t, 3>;
    switch (modus) {
        case 3:
            if (kanalen < 3) return std::nullopt;
            zet([&](size_t i) { return Rgb{vlak[0][i], vlak[1][i], vlak[2][i]}; });
            break;
        case 4:
            if (kanalen < 4) return std::nullopt;
            // Photoshop keeps CMYK inverted: these products are the visible colours.
            zet([&](size_t i) {
                unsigned k = vlak[3][i];
                return Rgb{static_cast<uint8_t>(vlak[0][i] * k / 255), static_cast<uint8_t>(vlak[1][i] * k / 255),
                           static_cast<uint8_t>(vlak[2][i] * k / 255)};
            });
            break;
        case 0:
        case 1:
        case 2:
        case 8: zet([&](size_t i) { return Rgb{vlak[0][i], vlak[0][i], vlak[0][i]}; }); break;
        default: return std::nullopt;
    }
    return uit;
}

}  // namespace kern
