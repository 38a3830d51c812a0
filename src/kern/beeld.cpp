#include "kern/beeld.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "kern/beeld_module.hpp"
#include "kern/bestandssoort.hpp"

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

// Embedded JPEGs this short are thumbnails, not previews worth showing.
constexpr size_t KLEINSTE_INGEBEDDE_JPEG = 4096;

bool is_raw_extensie(std::string_view ext) {
    const auto* rij = bestandssoort(ext);
    return rij && rij->route == VoorbeeldRoute::Raw;
}

tl::expected<Voorbeeld, std::string> png_of(std::optional<std::vector<uint8_t>> png, const char* melding) {
    if (!png) return tl::make_unexpected(std::string(melding));
    return Voorbeeld{"image/png", std::move(*png)};
}

}  // namespace

std::optional<std::vector<uint8_t>> wic_naar_png(Bytes data) {
    if (data.empty() || data.size() >= GROOTSTE_BEELD_INVOER) return std::nullopt;
    if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') {
        auto bmp = bmp_lezen(data);
        if (!bmp) return std::nullopt;
        const auto [breedte, hoogte] = voorbeeld_maat(bmp->breedte, bmp->hoogte);
        return module_rgb_naar_png(bmp->beeld.pixels, bmp->beeld.breedte, bmp->beeld.hoogte, breedte, hoogte);
    }
    return module_data_naar_png(data);
}

std::optional<std::vector<uint8_t>> rgb_naar_png(Bytes pixels, uint32_t breedte, uint32_t hoogte) {
    if (breedte == 0 || hoogte == 0) return std::nullopt;
    auto nodig = product(product(breedte, hoogte).value_or(UINT64_MAX), 3);
    if (!nodig || *nodig != pixels.size() || breedte > INT32_MAX || hoogte > INT32_MAX) return std::nullopt;
    return module_rgb_naar_png(pixels, breedte, hoogte, breedte, hoogte);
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
    // Without its decoders no preview is possible: say so, rather than blame the file.
    if (auto module = beeldmodule(); !module) return tl::make_unexpected(module.error());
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
