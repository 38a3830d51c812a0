// The picture module: libvips (its untrusted loaders blocked) and LibRaw behind the plain table of
// koppeling.hpp. Built as a shared module beside the programs and opened only for a preview.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <libraw/libraw.h>
#include <vips/vips8>

#include "kern/beeld.hpp"
#include "kern/beeldmodule/koppeling.hpp"

namespace kern {

namespace {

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

std::optional<std::vector<uint8_t>> uit_data(Bytes data) {
    if (lijkt_raw(data)) {
        if (auto png = via_libraw(data)) return png;
        return via_vips(data);
    }
    if (auto png = via_vips(data)) return png;
    return via_libraw(data);
}

std::optional<std::vector<uint8_t>> uit_rgb(Bytes pixels, uint32_t breedte, uint32_t hoogte, uint32_t doel_breedte,
                                            uint32_t doel_hoogte) {
    return png_uit_vips([&]() -> std::optional<vips::VImage> {
        return naar_maat(vips::VImage::new_from_memory(const_cast<uint8_t*>(pixels.data()), pixels.size(),
                                                       static_cast<int>(breedte), static_cast<int>(hoogte), 3,
                                                       VIPS_FORMAT_UCHAR),
                         doel_breedte, doel_hoogte);
    });
}

int geef(std::optional<std::vector<uint8_t>> png, NorviPng* uit) {
    if (!png) return 0;
    uit->lengte = png->size();
    uit->bytes = static_cast<uint8_t*>(std::malloc(std::max<size_t>(png->size(), 1)));
    if (uit->bytes == nullptr) throw std::bad_alloc();
    std::memcpy(uit->bytes, png->data(), png->size());
    return 1;
}

}  // namespace

}  // namespace kern

extern "C" {

static int data_naar_png(const uint8_t* data, size_t lengte, NorviPng* uit) {
    return kern::geef(kern::uit_data(kern::Bytes(data, lengte)), uit);
}

static int rgb_naar_png(const uint8_t* pixels, size_t lengte, uint32_t breedte, uint32_t hoogte, uint32_t doel_breedte,
                        uint32_t doel_hoogte, NorviPng* uit) {
    return kern::geef(kern::uit_rgb(kern::Bytes(pixels, lengte), breedte, hoogte, doel_breedte, doel_hoogte), uit);
}

static void vrij(NorviPng* png) {
    std::free(png->bytes);
    png->bytes = nullptr;
    png->lengte = 0;
}

__attribute__((visibility("default"))) const NorviBeeldModule* norvi_beeldmodule(void) {
    static const NorviBeeldModule tabel{kern::BEELDMODULE_VERSIE, data_naar_png, rgb_naar_png, vrij};
    return &tabel;
}
}
