// voorbeeld: the kind of preview chosen by the extension, only as many bytes read as that kind needs.
#include "voorbeeld.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "kern/beeld.hpp"
#include "kern/herstel.hpp"
#include "kern/tekst.hpp"
#include "lezers.hpp"
#include "opdrachten.hpp"
#include "platform/schrijfmap.hpp"

namespace norvi {

namespace {

using json = nlohmann::json;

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
tl::expected<Gelezen, std::string> lees(const std::optional<kern::Bron>& bron, const kern::Vondst& v, uint64_t limiet,
                                        const std::atomic<bool>* stop) {
    Gelezen uit;
    // One buffer of the limit, not a doubling vector that could reach twice the limit on the way.
    uit.bytes.reserve(static_cast<size_t>(limiet));
    auto telling = kern::herstel_inhoud(bron, v, limiet, [&](std::span<const uint8_t> stuk) -> tl::expected<void, kern::OsFout> {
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

json kop_klopt(std::string_view ext, const std::vector<uint8_t>& bytes) {
    switch (kern::begin_past_bij_soort(ext, bytes)) {
        case 1: return true;
        case 0: return false;
        default: return nullptr;
    }
}

// Steps for every type that is not converted, and for a PDF that does not begin like one.
tl::expected<json, std::string> zoals_het_is(const std::optional<kern::Bron>& bron, const kern::Vondst& v,
                                             const std::atomic<bool>* stop) {
    const std::string& ext = v.ext;
    uint64_t limiet = KOP_MAX;
    if (een_van(ext, GETOONDE_BEELDEN) && v.grootte <= GETOOND_BEELD_MAX) limiet = v.grootte;
    else if ((een_van(ext, VIDEO) || een_van(ext, AUDIO)) && v.grootte <= MEDIA_MAX) limiet = v.grootte;
    else if (een_van(ext, TEKST)) limiet = TEKST_MAX;
    auto gelezen = lees(bron, v, limiet, stop);
    if (!gelezen) return tl::unexpected(gelezen.error());
    const auto& bytes = gelezen->bytes;
    bool heel = limiet == v.grootte;
    json antwoord{{"mime", mime_van(ext)}, {"kop_klopt", kop_klopt(ext, bytes)}, {"slecht", gelezen->slecht}};
    auto met_data = [&](const char* soort) {
        antwoord["soort"] = soort;
        antwoord["data"] = base64(bytes);
        return antwoord;
    };
    if (alles_nul(bytes)) {
        antwoord["soort"] = "nul";
        antwoord["hex"] = hex_dump(bytes);
        return antwoord;
    }
    if (heel && een_van(ext, GETOONDE_BEELDEN)) return met_data("beeld");
    if (heel && een_van(ext, VIDEO)) return met_data("video");
    if (heel && een_van(ext, AUDIO)) return met_data("audio");
    if (een_van(ext, TEKST)) {
        antwoord["soort"] = "tekst";
        antwoord["tekst"] = kern::geldige_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return antwoord;
    }
    antwoord["soort"] = "hex";
    antwoord["hex"] = hex_dump(bytes);
    return antwoord;
}

}  // namespace

std::string base64(std::span<const uint8_t> data) {
    static constexpr char ALFABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string uit;
    uit.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        uint32_t n = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        uit += ALFABET[(n >> 18) & 63];
        uit += ALFABET[(n >> 12) & 63];
        uit += ALFABET[(n >> 6) & 63];
        uit += ALFABET[n & 63];
    }
    if (size_t rest = data.size() - i; rest > 0) {
        uint32_t n = uint32_t{data[i]} << 16;
        if (rest == 2) n |= uint32_t{data[i + 1]} << 8;
        uit += ALFABET[(n >> 18) & 63];
        uit += ALFABET[(n >> 12) & 63];
        uit += rest == 2 ? ALFABET[(n >> 6) & 63] : '=';
        uit += '=';
    }
    return uit;
}

std::string hex_dump(std::span<const uint8_t> data) {
    std::string uit;
    size_t n = std::min<size_t>(data.size(), 24 * 16);
    for (size_t regel = 0; regel < n; regel += 16) {
        uit += fmt::format("{:06X}  ", regel);
        for (size_t i = regel; i < regel + 16; ++i) uit += i < n ? fmt::format("{:02X} ", data[i]) : std::string("   ");
        uit += ' ';
        for (size_t i = regel; i < std::min(regel + 16, n); ++i)
            uit += data[i] >= 32 && data[i] <= 126 ? static_cast<char>(data[i]) : '.';
        uit += '\n';
    }
    return uit;
}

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

tl::expected<json, std::string> voorbeeld_soort(Toestand& toestand, uint32_t id, const std::atomic<bool>* stop) {
    auto gevonden = toestand.vondsten.met([id](const std::vector<kern::Vondst>& lijst) -> std::optional<kern::Vondst> {
        for (const auto& v : lijst)
            if (v.id == id) return kern::kloon_vondst(v);
        return std::nullopt;
    });
    if (!gevonden) return tl::unexpected(std::string("Niet gevonden"));
    const kern::Vondst& v = *gevonden;
    auto bron = toestand.scan_bron.kopie();

    if (const auto* m = std::get_if<kern::Melding>(&v.inhoud)) return json{{"soort", "geen"}, {"fout", m->tekst}};
    if (const auto* p = std::get_if<kern::Pad>(&v.inhoud); p && platform::soort_van_pad(p->pad) == platform::PadSoort::Map)
        return json{{"soort", "geen"}, {"fout", "map"}};

    bool is_beeld = een_van(v.ext, OMGEZETTE_BEELDEN);
    bool is_pdf = een_van(v.ext, PDFS);
    if (!is_beeld && !is_pdf) return zoals_het_is(bron, v, stop);

    if (v.grootte > (is_beeld ? OMGEZET_BEELD_MAX : PDF_MAX)) return json{{"soort", "geen"}, {"fout", "te_groot"}};
    auto gelezen = lees(bron, v, v.grootte, stop);
    if (!gelezen) return tl::unexpected(gelezen.error());
    const auto& bytes = gelezen->bytes;
    json klopt = kop_klopt(v.ext, bytes);
    if (alles_nul(bytes)) return json{{"soort", "nul"}, {"kop_klopt", klopt}};
    if (is_pdf) {
        if (bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "%PDF"))
            return json{{"soort", "pdf"}, {"mime", "application/pdf"}, {"kop_klopt", klopt}, {"data", base64(bytes)}};
        return zoals_het_is(bron, v, stop);
    }
    auto beeld = kern::voorbeeld_beeld(v.ext, bytes);
    if (!beeld) return json{{"soort", "geen"}, {"fout", beeld.error()}, {"kop_klopt", klopt}};
    return json{{"soort", "beeld"}, {"mime", beeld->mime}, {"kop_klopt", klopt}, {"omgezet", true}, {"data", base64(beeld->beeld)}};
}

Uitslag opdracht_voorbeeld(const Omgeving& omgeving, const Oproep& oproep) {
    auto id = Lezer(oproep).verplicht<uint32_t>("id");
    if (!id) return tl::unexpected(id.error());
    auto& t = *omgeving.toestand;
    auto beurt = t.voorbeelden.wacht_op_beurt();
    // The details pane shows only the newest preview; one overtaken before its turn is not read.
    if (!beurt) return tl::unexpected(std::string(VERVANGEN));
    auto antwoord = voorbeeld_soort(t, *id, beurt->stop());
    if (beurt->ingehaald()) return tl::unexpected(std::string(VERVANGEN));
    return antwoord;
}

}  // namespace norvi
