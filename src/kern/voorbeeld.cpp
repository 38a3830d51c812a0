#include "kern/voorbeeld.hpp"

#include <algorithm>
#include <array>

#include "kern/beeld.hpp"
#include "kern/herstel.hpp"
#include "platform/fout.hpp"
#include "platform/schrijfmap.hpp"

namespace kern {

namespace {

template <size_t N>
bool een_van(std::string_view ext, const std::array<std::string_view, N>& lijst) {
    return std::find(lijst.begin(), lijst.end(), ext) != lijst.end();
}

constexpr std::array<std::string_view, 22> OMGEZETTE_BEELDEN = {
    "heic", "heif", "tiff", "tif", "dng", "jxr", "wdp", "hdp", "psd", "psb", "cr2",
    "cr3",  "nef",  "nrw",  "arw", "srf", "sr2", "pef", "orf", "rw2", "raf", "eps"};
constexpr std::array<std::string_view, 2> PDFS = {"pdf", "ai"};
constexpr std::array<std::string_view, 9> GETOONDE_BEELDEN = {"jpg",  "png",  "gif",  "bmp", "ico",
                                                              "jpeg", "jfif", "webp", "avif"};
constexpr std::array<std::string_view, 3> VIDEO = {"mp4", "m4v", "webm"};
constexpr std::array<std::string_view, 5> AUDIO = {"mp3", "wav", "m4a", "ogg", "flac"};
constexpr std::array<std::string_view, 12> TEKST = {"txt", "csv",  "htm",  "xml", "log", "ini",
                                                    "css", "html", "json", "md",  "js",  "ps"};

struct Gelezen {
    std::vector<uint8_t> bytes;
    uint32_t slecht = 0;
};

// Reads at most limiet bytes of the result into memory. The limit is one of the caps above, never
// a size from the disk alone, so the buffer stays bounded whatever the record claims.
tl::expected<Gelezen, std::string> lees(const std::optional<Bron>& bron, const Vondst& v, uint64_t limiet,
                                        const std::atomic<bool>* stop) {
    Gelezen uit;
    // One buffer of the limit, not a doubling vector that could reach twice the limit on the way.
    uit.bytes.reserve(static_cast<size_t>(limiet));
    auto telling = herstel_inhoud(bron, v, limiet, [&](std::span<const uint8_t> stuk) -> tl::expected<void, OsFout> {
        if (stop && stop->load()) return tl::unexpected(platform::fout_zonder_code("ingehaald"));
        size_t n = static_cast<size_t>(std::min<uint64_t>(stuk.size(), limiet - uit.bytes.size()));
        uit.bytes.insert(uit.bytes.end(), stuk.begin(), stuk.begin() + static_cast<std::ptrdiff_t>(n));
        return {};
    });
    if (!telling) return tl::unexpected(telling.error());
    uit.slecht = telling->slecht;
    return uit;
}

bool alles_nul(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

VoorbeeldInhoud geen(std::string fout, std::optional<uint8_t> kop_klopt = std::nullopt) {
    VoorbeeldInhoud uit;
    uit.fout = std::move(fout);
    uit.kop_klopt = kop_klopt;
    return uit;
}

// Steps for every type that is not converted, and for a PDF that does not begin like one.
tl::expected<VoorbeeldInhoud, std::string> zoals_het_is(const std::optional<Bron>& bron, const Vondst& v,
                                                        const std::atomic<bool>* stop) {
    const std::string& ext = v.ext;
    uint64_t limiet = KOP_MAX;
    if (een_van(ext, GETOONDE_BEELDEN) && v.grootte <= GETOOND_BEELD_MAX) limiet = v.grootte;
    else if ((een_van(ext, VIDEO) || een_van(ext, AUDIO)) && v.grootte <= MEDIA_MAX) limiet = v.grootte;
    else if (een_van(ext, TEKST)) limiet = TEKST_MAX;
    auto gelezen = lees(bron, v, limiet, stop);
    if (!gelezen) return tl::unexpected(gelezen.error());
    const bool heel = limiet == v.grootte;
    VoorbeeldInhoud uit;
    uit.mime = std::string(mime_van(ext));
    uit.kop_klopt = begin_past_bij_soort(ext, gelezen->bytes);
    uit.slecht = gelezen->slecht;
    auto als = [&](VoorbeeldSoort soort, Lading lading) {
        uit.soort = soort;
        uit.lading = lading;
    };
    if (alles_nul(gelezen->bytes)) als(VoorbeeldSoort::Nul, Lading::Hex);
    else if (heel && een_van(ext, GETOONDE_BEELDEN)) als(VoorbeeldSoort::Beeld, Lading::Data);
    else if (heel && een_van(ext, VIDEO)) als(VoorbeeldSoort::Video, Lading::Data);
    else if (heel && een_van(ext, AUDIO)) als(VoorbeeldSoort::Audio, Lading::Data);
    else if (een_van(ext, TEKST)) als(VoorbeeldSoort::Tekst, Lading::Tekst);
    else als(VoorbeeldSoort::Hex, Lading::Hex);
    uit.bytes = std::move(gelezen->bytes);
    return uit;
}

}  // namespace

std::string_view mime_van(std::string_view ext) {
    static constexpr std::pair<std::string_view, std::string_view> TABEL[] = {
        {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jfif", "image/jpeg"}, {"png", "image/png"},
        {"gif", "image/gif"},  {"bmp", "image/bmp"},   {"ico", "image/x-icon"}, {"webp", "image/webp"},
        {"avif", "image/avif"}, {"mp4", "video/mp4"},  {"m4v", "video/mp4"},    {"webm", "video/webm"},
        {"mp3", "audio/mpeg"}, {"wav", "audio/wav"},   {"m4a", "audio/mp4"},    {"ogg", "audio/ogg"},
        {"flac", "audio/flac"}};
    for (const auto& [e, mime] : TABEL)
        if (e == ext) return mime;
    return "application/octet-stream";
}

tl::expected<VoorbeeldInhoud, std::string> voorbeeld_van(const std::optional<Bron>& bron, const Vondst& v,
                                                         const std::atomic<bool>* stop) {
    if (const auto* m = std::get_if<Melding>(&v.inhoud)) return geen(m->tekst);
    if (const auto* p = std::get_if<Pad>(&v.inhoud); p && platform::soort_van_pad(p->pad) == platform::PadSoort::Map)
        return geen("map");

    const bool is_beeld = een_van(v.ext, OMGEZETTE_BEELDEN);
    const bool is_pdf = een_van(v.ext, PDFS);
    if (!is_beeld && !is_pdf) return zoals_het_is(bron, v, stop);

    if (v.grootte > (is_beeld ? OMGEZET_BEELD_MAX : PDF_MAX)) return geen("te_groot");
    auto gelezen = lees(bron, v, v.grootte, stop);
    if (!gelezen) return tl::unexpected(gelezen.error());
    const auto& bytes = gelezen->bytes;
    const uint8_t klopt = begin_past_bij_soort(v.ext, bytes);
    if (alles_nul(bytes)) {
        VoorbeeldInhoud uit;
        uit.soort = VoorbeeldSoort::Nul;
        uit.kop_klopt = klopt;
        return uit;
    }
    if (is_pdf) {
        if (bytes.size() < 4 || !std::equal(bytes.begin(), bytes.begin() + 4, "%PDF")) return zoals_het_is(bron, v, stop);
        VoorbeeldInhoud uit;
        uit.soort = VoorbeeldSoort::Pdf;
        uit.mime = "application/pdf";
        uit.kop_klopt = klopt;
        uit.lading = Lading::Data;
        uit.bytes = std::move(gelezen->bytes);
        return uit;
    }
    auto beeld = voorbeeld_beeld(v.ext, bytes);
    if (!beeld) return geen(beeld.error(), klopt);
    VoorbeeldInhoud uit;
    uit.soort = VoorbeeldSoort::Beeld;
    uit.mime = beeld->mime;
    uit.kop_klopt = klopt;
    uit.omgezet = true;
    uit.lading = Lading::Data;
    uit.bytes = std::move(beeld->beeld);
    return uit;
}

}  // namespace kern
