#include "kern/beeld.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include <libraw/libraw.h>
#include <vips/vips8>

namespace kern {

namespace {

constexpr const char* MELDING_HEIC =
    "Om iPhone-foto's (HEIC) te tonen heeft Windows de extensies \"HEIF Image Extensions\" en \"HEVC Video "
    "Extensions\" nodig (Microsoft Store). Herstellen werkt ook zonder.";
constexpr const char* MELDING_PSD =
    "Dit Photoshop-bestand werd opgeslagen zonder samengesteld beeld (\"Compatibiliteit maximaliseren\" stond uit).";
constexpr const char* MELDING_EPS = "Dit EPS-bestand bevat geen voorbeeldbeeld.";
constexpr const char* MELDING_RAW =
    "Geen voorbeeld in dit RAW-bestand gevonden. Installeer eventueel \"Raw Image Extension\" uit de Microsoft Store.";
constexpr const char* MELDING_ANDERS = "Windows kan dit beeld niet openen.";

constexpr std::array<std::string_view, 12> RAW_EXTENSIES{"cr2", "cr3", "nef", "nrw", "arw", "srf",
                                                         "sr2", "pef", "orf", "rw2", "raf", "dng"};

// The most pixels a picture may claim.
constexpr uint64_t GROOTSTE_PIXELS = 400'000'000;

// Embedded JPEGs this short are thumbnails, not previews worth showing.
constexpr size_t KLEINSTE_INGEBEDDE_JPEG = 4096;

// libvips once per process. The loaders that hand the bytes to large outside libraries (ImageMagick,
// poppler, OpenSlide, matio ...) are blocked: the input comes from damaged disks. The operation cache
// is off so that no decoded picture outlives its call.
bool vips_klaar() {
    static const bool klaar = [] {
        if (VIPS_INIT("norvi")) return false;
        vips_block_untrusted_set(TRUE);
        vips_cache_set_max(0);
        vips_cache_set_max_mem(0);
        return true;
    }();
    return klaar;
}

// Whatever the decoders made of the picture, as 8-bit sRGB with alpha, then PNG without a palette.
// The fastest deflate level: the preview lives in memory for one look, and at level 6 encoding the
// alpha channel took longer than decoding a 24-megapixel JPEG.
std::optional<std::vector<uint8_t>> als_png(vips::VImage beeld) {
    if (beeld.interpretation() != VIPS_INTERPRETATION_sRGB || beeld.format() != VIPS_FORMAT_UCHAR)
        beeld = beeld.colourspace(VIPS_INTERPRETATION_sRGB);
    if (beeld.bands() > 4) beeld = beeld.extract_band(0, vips::VImage::option()->set("n", 4));
    if (beeld.bands() == 1) beeld = beeld.bandjoin({beeld, beeld});
    if (beeld.bands() == 2) beeld = beeld.extract_band(0).bandjoin({beeld.extract_band(0), beeld.extract_band(0), beeld.extract_band(1)});
    if (beeld.bands() == 3) beeld = beeld.bandjoin_const({255});
    if (beeld.format() != VIPS_FORMAT_UCHAR) beeld = beeld.cast(VIPS_FORMAT_UCHAR);
    void* buffer = nullptr;
    size_t lengte = 0;
    beeld.write_to_buffer(".png", &buffer, &lengte,
                          vips::VImage::option()->set("palette", false)->set("bitdepth", 8)->set("compression", 1)->set(
                              "strip", true));
    std::vector<uint8_t> uit(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + lengte);
    g_free(buffer);
    return uit;
}

// Scaling rounds; the preview's size is the truncated one. A picture off by a pixel is scaled to at
// least the size and cut to it.
vips::VImage op_exacte_maat(vips::VImage beeld, uint32_t breedte, uint32_t hoogte) {
    if (beeld.width() == static_cast<int>(breedte) && beeld.height() == static_cast<int>(hoogte)) return beeld;
    beeld = beeld.resize((breedte + 0.5) / beeld.width(),
                         vips::VImage::option()->set("vscale", (hoogte + 0.5) / beeld.height()));
    return beeld.crop(0, 0, static_cast<int>(breedte), static_cast<int>(hoogte));
}

vips::VImage naar_maat(vips::VImage beeld, uint32_t breedte, uint32_t hoogte) {
    if (breedte == static_cast<uint32_t>(beeld.width()) && hoogte == static_cast<uint32_t>(beeld.height())) return beeld;
    return op_exacte_maat(beeld.thumbnail_image(static_cast<int>(breedte), vips::VImage::option()
                                                                               ->set("height", static_cast<int>(hoogte))
                                                                               ->set("size", VIPS_SIZE_FORCE)
                                                                               ->set("no_rotate", true)),
                          breedte, hoogte);
}

// The picture scaled to exactly the size of voorbeeld_maat (when it is larger).
vips::VImage op_maat(vips::VImage beeld) {
    auto [breedte, hoogte] = voorbeeld_maat(static_cast<uint32_t>(beeld.width()), static_cast<uint32_t>(beeld.height()));
    return naar_maat(beeld, breedte, hoogte);
}

// Runs one libvips pipeline to a PNG; a decoder's failure (an exception of vips-cpp) is no picture.
template <class Maak>
std::optional<std::vector<uint8_t>> png_uit_vips(Maak maak) {
    if (!vips_klaar()) return std::nullopt;
    std::optional<std::vector<uint8_t>> png;
    try {
        if (std::optional<vips::VImage> beeld = maak()) png = als_png(*beeld);
    } catch (const vips::VError&) {
        png.reset();
    }
    vips_error_clear();
    return png;
}

// libjpeg decodes a JPEG whose scans come one after another (progressive, or one colour at a time)
// into a buffer of the whole picture's coefficients, 2 bytes a sample, before it gives a row, and
// shrinking while decoding does not make it smaller. A header of a few hundred bytes can claim one
// of gigabytes: this is the most a preview may cost.
constexpr uint64_t GROOTSTE_JPEG_BUFFER = 1ULL << 30;

// That buffer's size from the markers up to the first scan; nothing for a JPEG decoded row by row
// or whose header cannot be read (the decoder then says so itself).
std::optional<uint64_t> jpeg_coefficientbuffer(Bytes data) {
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8) return std::nullopt;
    bool progressief = false;
    uint64_t breedte = 0, hoogte = 0, hmax = 1, vmax = 1;
    std::vector<std::pair<uint64_t, uint64_t>> bemonstering;  // per colour
    size_t i = 2;
    while (i < data.size()) {
        // As the decoder does: bytes before a marker, fill bytes and FF 00 are passed over.
        while (i < data.size() && data[i] != 0xFF) ++i;
        while (i < data.size() && data[i] == 0xFF) ++i;
        if (i >= data.size()) return std::nullopt;
        const uint8_t m = data[i++];
        if (m == 0x00 || m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;
        if (m == 0xD9 || !past(data, i, 2)) return std::nullopt;
        const uint16_t lengte = lees_u16_be(data, i);
        auto segment = lengte >= 2 ? plak(data, i + 2, lengte - 2u) : std::nullopt;
        if (!segment) return std::nullopt;
        const Bytes seg = *segment;
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            if (seg.size() < 6 || seg.size() < 6 + 3u * seg[5]) return std::nullopt;
            progressief = (m & 0x03) == 0x02;  // C2, C6, CA, CE
            hoogte = lees_u16_be(seg, 1);
            breedte = lees_u16_be(seg, 3);
            bemonstering.clear();
            for (size_t c = 0; c < seg[5]; ++c) {
                const uint64_t h = std::max(1, seg[7 + 3 * c] >> 4), v = std::max(1, seg[7 + 3 * c] & 0x0F);
                bemonstering.emplace_back(h, v);
                hmax = std::max(hmax, h);
                vmax = std::max(vmax, v);
            }
        } else if (m == 0xDA) {
            if (bemonstering.empty() || seg.empty()) return std::nullopt;
            if (!progressief && seg[0] >= bemonstering.size()) return std::nullopt;  // all colours in one scan
            uint64_t bytes = 0;
            for (auto [h, v] : bemonstering)
                bytes += (breedte * h / hmax / 8 + 2) * (hoogte * v / vmax / 8 + 2) * 128;  // below 2^43 each
            return bytes;
        }
        i += lengte;
    }
    return std::nullopt;
}

// Through libvips: the header first (for the exact size), then its thumbnail operation, which lets the
// JPEG and HEIF loaders shrink while they decode.
std::optional<std::vector<uint8_t>> via_vips(Bytes data) {
    if (auto buffer = jpeg_coefficientbuffer(data); buffer && *buffer > GROOTSTE_JPEG_BUFFER) return std::nullopt;
    return png_uit_vips([&]() -> std::optional<vips::VImage> {
        auto kop = vips::VImage::new_from_buffer(data.data(), data.size(), "",
                                                 vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        if (kop.width() <= 0 || kop.height() <= 0) return std::nullopt;
        // A few bytes can claim billions of pixels that would take minutes to decode: the same bound
        // as the Photoshop reader's.
        if (static_cast<uint64_t>(kop.width()) * static_cast<uint64_t>(kop.height()) > GROOTSTE_PIXELS) return std::nullopt;
        const auto [breedte, hoogte] = voorbeeld_maat(static_cast<uint32_t>(kop.width()), static_cast<uint32_t>(kop.height()));
        if (breedte == static_cast<uint32_t>(kop.width()) && hoogte == static_cast<uint32_t>(kop.height())) return kop;
        VipsBlob* blob = vips_blob_new(nullptr, data.data(), data.size());
        std::optional<vips::VImage> beeld;
        try {
            beeld = vips::VImage::thumbnail_buffer(blob, static_cast<int>(breedte), vips::VImage::option()
                                                                                        ->set("height", static_cast<int>(hoogte))
                                                                                        ->set("size", VIPS_SIZE_FORCE)
                                                                                        ->set("no_rotate", true));
        } catch (...) {
            vips_area_unref(VIPS_AREA(blob));
            throw;
        }
        vips_area_unref(VIPS_AREA(blob));
        return op_exacte_maat(*beeld, breedte, hoogte);
    });
}

// Data whose start names a camera RAW container that LibRaw should see before libvips: TIFF-based
// raws would otherwise give only their first (thumbnail) directory.
bool lijkt_raw(Bytes data) {
    auto begint = [&](size_t o, std::string_view teken) {
        auto stuk = plak(data, o, teken.size());
        return stuk && std::memcmp(stuk->data(), teken.data(), teken.size()) == 0;
    };
    return begint(0, std::string_view("II*\0", 4)) || begint(0, std::string_view("MM\0*", 4)) || begint(0, "IIRO") ||
           begint(0, "IIRS") || begint(0, std::string_view("IIU\0", 4)) || begint(0, "FUJIFILM") || begint(4, "ftypcrx");
}

// Through LibRaw: demosaiced at half size when that still leaves more than the preview needs.
std::optional<std::vector<uint8_t>> via_libraw(Bytes data) {
    auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
    raw->imgdata.params.max_raw_memory_mb = 1024;
    if (raw->open_buffer(const_cast<uint8_t*>(data.data()), data.size()) != LIBRAW_SUCCESS) return std::nullopt;
    auto& maat = raw->imgdata.sizes;
    if (maat.width == 0 || maat.height == 0) return std::nullopt;
    if (static_cast<uint64_t>(maat.width) * maat.height > GROOTSTE_PIXELS) return std::nullopt;
    if (std::max<uint32_t>(maat.width, maat.height) >= 2 * VOORBEELD_ZIJDE) raw->imgdata.params.half_size = 1;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) return std::nullopt;
    int fout = 0;
    libraw_processed_image_t* beeld = raw->dcraw_make_mem_image(&fout);
    if (beeld == nullptr) return std::nullopt;
    std::optional<std::vector<uint8_t>> uit;
    if (fout == LIBRAW_SUCCESS && beeld->type == LIBRAW_IMAGE_BITMAP && beeld->colors == 3 && beeld->bits == 8 &&
        beeld->width > 0 && beeld->height > 0) {
        uit = png_uit_vips([&]() -> std::optional<vips::VImage> {
            return op_maat(vips::VImage::new_from_memory(beeld->data, beeld->data_size, beeld->width, beeld->height, 3,
                                                         VIPS_FORMAT_UCHAR));
        });
    }
    LibRaw::dcraw_clear_mem(beeld);
    return uit;
}

// Windows bitmaps: libvips has no loader of its own for them but ImageMagick's, which stays blocked.
std::optional<std::vector<uint8_t>> via_bmp(Bytes data) {
    auto bmp = bmp_lezen(data);
    if (!bmp) return std::nullopt;
    const auto maat = voorbeeld_maat(bmp->breedte, bmp->hoogte);
    return png_uit_vips([&]() -> std::optional<vips::VImage> {
        auto& b = bmp->beeld;
        return naar_maat(vips::VImage::new_from_memory(b.pixels.data(), b.pixels.size(), static_cast<int>(b.breedte),
                                                       static_cast<int>(b.hoogte), 3, VIPS_FORMAT_UCHAR),
                         maat.first, maat.second);
    });
}

bool is_raw_extensie(std::string_view ext) {
    return std::find(RAW_EXTENSIES.begin(), RAW_EXTENSIES.end(), ext) != RAW_EXTENSIES.end();
}

tl::expected<Voorbeeld, std::string> png_of(std::optional<std::vector<uint8_t>> png, const char* melding) {
    if (!png) return tl::make_unexpected(std::string(melding));
    return Voorbeeld{"image/png", std::move(*png)};
}

}  // namespace

std::pair<uint32_t, uint32_t> voorbeeld_maat(uint32_t breedte, uint32_t hoogte) {
    uint64_t langste = std::max(breedte, hoogte);
    if (langste <= VOORBEELD_ZIJDE) return {breedte, hoogte};
    auto zijde = [&](uint64_t z) { return static_cast<uint32_t>(std::max<uint64_t>(1, z * VOORBEELD_ZIJDE / langste)); };
    return {zijde(breedte), zijde(hoogte)};
}

std::optional<std::vector<uint8_t>> wic_naar_png(Bytes data) {
    if (data.empty() || data.size() >= GROOTSTE_BEELD_INVOER) return std::nullopt;
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return via_bmp(data);
    if (lijkt_raw(data)) {
        if (auto png = via_libraw(data)) return png;
        return via_vips(data);
    }
    if (auto png = via_vips(data)) return png;
    return via_libraw(data);
}

std::optional<std::vector<uint8_t>> rgb_naar_png(Bytes pixels, uint32_t breedte, uint32_t hoogte) {
    if (breedte == 0 || hoogte == 0) return std::nullopt;
    auto nodig = product(product(breedte, hoogte).value_or(UINT64_MAX), 3);
    if (!nodig || *nodig != pixels.size() || breedte > INT32_MAX || hoogte > INT32_MAX) return std::nullopt;
    return png_uit_vips([&]() -> std::optional<vips::VImage> {
        return vips::VImage::new_from_memory(const_cast<uint8_t*>(pixels.data()), pixels.size(), static_cast<int>(breedte),
                                             static_cast<int>(hoogte), 3, VIPS_FORMAT_UCHAR);
    });
}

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

std::optional<Bytes> eps_voorbeeld(Bytes data) {
    static constexpr uint8_t KOP[4] = {0xC5, 0xD0, 0xD3, 0xC6};
    if (data.size() < 31 || std::memcmp(data.data(), KOP, 4) != 0) return std::nullopt;
    uint32_t offset = lees_u32_le(data, 20);
    uint32_t lengte = lees_u32_le(data, 24);
    if (lengte == 0) return std::nullopt;
    return plak(data, offset, lengte);
}

namespace {

// Where the next FF byte lies, and where a run of them ends. Once walks start to fail, one bit per 64-byte block tells which blocks
// hold an FF: many candidates whose segment lengths all land in one long stretch without FF would
// otherwise each scan it to its end, byte by byte.
class FfZoeker {
public:
    explicit FfZoeker(Bytes data) : data_(data) {}

    size_t volgende(size_t i) {
        const size_t n = data_.size();
        if (i >= n) return n;
        if (blokken_.empty()) {
            const void* ff = std::memchr(data_.data() + i, 0xFF, n - i);
            return ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - data_.data()) : n;
        }
        for (; i < n && i % 64 != 0; ++i)
            if (data_[i] == 0xFF) return i;
        while (i < n) {
            const size_t blok = i / 64;
            const uint64_t woord = blokken_[blok / 64] >> (blok % 64);
            if (woord == 0) {
                i = (blok / 64 + 1) * 4096;
                continue;
            }
            i += static_cast<size_t>(__builtin_ctzll(woord)) * 64;
            for (const size_t eind = std::min(n, i + 64); i < eind; ++i)
                if (data_[i] == 0xFF) return i;
        }
        return n;
    }

    // The first position from i on that holds no FF. Every position of a run of FF bytes leads to the
    // run's end, so a long run is crossed once however many walks land in it.
    size_t na_ff(size_t i) {
        const size_t n = data_.size();
        auto na = runs_.upper_bound(i);
        if (na != runs_.begin() && i < std::prev(na)->second) return std::prev(na)->second;
        const size_t begin = i;
        while (i < n && data_[i] == 0xFF) {
            if (na != runs_.end() && i >= na->first) {
                i = na->second;
                break;
            }
            ++i;
        }
        if (i - begin >= 64) runs_[begin] = i;  // shorter runs cost less to cross than to keep
        return i;
    }

    // From now on by the blocks: built once, when the first walk failed.
    void blokken_maken() {
        if (!blokken_.empty()) return;
        blokken_.assign(data_.size() / 4096 + 1, 0);
        for (size_t i = 0; i < data_.size(); ++i)
            if (data_[i] == 0xFF) blokken_[i / 4096] |= uint64_t{1} << (i / 64 % 64);
    }

private:
    Bytes data_;
    std::vector<uint64_t> blokken_;
    std::map<size_t, size_t> runs_;  // begin -> end of the long runs of FF crossed so far
};

}  // namespace

std::optional<Bytes> grootste_jpeg(Bytes data) {
    const size_t n = data.size();
    if (n < 5) return std::nullopt;
    FfZoeker ff(data);
    // Marker positions of walks that failed. The walk from a marker onward depends on its position only,
    // so a later candidate that reaches one fails too: without this, a long JPEG without its end
    // marker would be walked once for every FF D8 FF inside it.
    std::vector<uint64_t> dood;
    auto is_dood = [&](size_t p) { return !dood.empty() && (dood[p / 64] >> (p % 64) & 1) != 0; };
    std::vector<size_t> spoor;
    std::map<size_t, size_t> scans;  // begin -> end of the compressed-data scans so far

    std::optional<std::pair<size_t, size_t>> beste;  // begin, length
    size_t c = 0;
    while (c + 5 < n) {
        if (!(data[c] == 0xFF && data[c + 1] == 0xD8 && data[c + 2] == 0xFF)) {
            ++c;
            continue;
        }
        spoor.clear();
        // Compressed data from i on: FF 00 and the restart markers are data, any other FF is the next
        // marker. The end (that FF, or n when the data runs out first) is the same from every position
        // an earlier scan passed, so a scan that reaches one takes its end: many starts whose scan
        // headers all lead into one long stretch of compressed data do not each walk it again.
        auto scan_einde = [&](size_t begin) -> size_t {
            if (begin >= n) return n;
            auto na = scans.upper_bound(begin);
            if (na != scans.begin() && begin < std::prev(na)->second) return std::prev(na)->second;
            size_t i = begin;
            size_t einde = n;
            while (i < n) {
                if (na != scans.end() && i >= na->first) {
                    einde = na->second;
                    break;
                }
                if (data[i] != 0xFF) {
                    i = ff.volgende(i);
                    continue;
                }
                if (i + 1 >= n) break;
                const uint8_t volgende = data[i + 1];
                if (volgende == 0x00 || (volgende >= 0xD0 && volgende <= 0xD7)) {
                    i += 2;
                    continue;
                }
                einde = i;
                break;
            }
            scans[begin] = einde;
            return einde;
        };
        // The walk: the position of the end-of-image marker, or nothing when the candidate is given up.
        auto loop = [&]() -> std::optional<size_t> {
            size_t i = c + 2;
            while (true) {
                i = ff.na_ff(ff.volgende(i));
                if (i >= n) return std::nullopt;
                const size_t p = i;
                const uint8_t m = data[p];
                if (is_dood(p)) return std::nullopt;
                spoor.push_back(p);
                if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
                    i = p + 1;
                } else if (m == 0xD9) {
                    return p;
                } else {
                    if (p + 2 >= n) return std::nullopt;
                    const size_t lengte = lees_u16_be(data, p + 1);
                    if (m != 0xDA && lengte < 2) return std::nullopt;
                    i = p + 1 + lengte;
                    if (m == 0xDA) i = scan_einde(i);
                }
            }
        };
        auto eind = loop();
        if (!eind) {
            if (dood.empty()) dood.assign(n / 64 + 1, 0);
            ff.blokken_maken();
            for (size_t p : spoor) dood[p / 64] |= uint64_t{1} << (p % 64);
            ++c;
            continue;
        }
        size_t lengte = *eind - c + 1;
        if (!beste || lengte > beste->second) beste = std::pair{c, lengte};
        if (*eind + 5 >= n) break;
        c = *eind + 1;
    }
    if (!beste) return std::nullopt;
    return data.subspan(beste->first, beste->second);
}

tl::expected<Voorbeeld, std::string> voorbeeld_beeld(std::string_view ext, Bytes data) {
    if (ext == "heic" || ext == "heif") return png_of(wic_naar_png(data), MELDING_HEIC);
    if (ext == "psd" || ext == "psb") {
        auto beeld = psd_samengesteld(data);
        if (!beeld) return tl::make_unexpected(std::string(MELDING_PSD));
        return png_of(rgb_naar_png(beeld->pixels, beeld->breedte, beeld->hoogte), MELDING_PSD);
    }
    if (ext == "eps") {
        auto tiff = eps_voorbeeld(data);
        return png_of(tiff ? wic_naar_png(*tiff) : std::nullopt, MELDING_EPS);
    }
    if (is_raw_extensie(ext)) {
        if (auto png = wic_naar_png(data)) return Voorbeeld{"image/png", std::move(*png)};
        auto jpeg = grootste_jpeg(data);
        if (jpeg && jpeg->size() > KLEINSTE_INGEBEDDE_JPEG)
            return Voorbeeld{"image/jpeg", std::vector<uint8_t>(jpeg->begin(), jpeg->end())};
        return tl::make_unexpected(std::string(MELDING_RAW));
    }
    return png_of(wic_naar_png(data), MELDING_ANDERS);
}

}  // namespace kern
