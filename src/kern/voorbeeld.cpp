#include "kern/voorbeeld.hpp"

#include <algorithm>

#include "kern/beeld.hpp"
#include "kern/bestandssoort.hpp"
#include "kern/herstel.hpp"
#include "platform/fout.hpp"
#include "platform/schrijfmap.hpp"

namespace kern {

namespace {

VoorbeeldRoute route_van(std::string_view ext) {
    const auto* rij = bestandssoort(ext);
    return rij ? rij->route : VoorbeeldRoute::Geen;
}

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
    const VoorbeeldRoute route = route_van(ext);
    uint64_t limiet = KOP_MAX;
    if (route == VoorbeeldRoute::Beeld && v.grootte <= GETOOND_BEELD_MAX) limiet = v.grootte;
    else if ((route == VoorbeeldRoute::Video || route == VoorbeeldRoute::Audio) && v.grootte <= MEDIA_MAX)
        limiet = v.grootte;
    else if (route == VoorbeeldRoute::Tekst) limiet = TEKST_MAX;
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
    else if (heel && route == VoorbeeldRoute::Beeld) als(VoorbeeldSoort::Beeld, Lading::Data);
    else if (heel && route == VoorbeeldRoute::Video) als(VoorbeeldSoort::Video, Lading::Data);
    else if (heel && route == VoorbeeldRoute::Audio) als(VoorbeeldSoort::Audio, Lading::Data);
    else if (route == VoorbeeldRoute::Tekst) als(VoorbeeldSoort::Tekst, Lading::Tekst);
    else als(VoorbeeldSoort::Hex, Lading::Hex);
    uit.bytes = std::move(gelezen->bytes);
    return uit;
}

}  // namespace

std::string_view mime_van(std::string_view ext) {
    const auto* rij = bestandssoort(ext);
    return rij && !rij->mime.empty() ? rij->mime : "application/octet-stream";
}

tl::expected<VoorbeeldInhoud, std::string> voorbeeld_van(const std::optional<Bron>& bron, const Vondst& v,
                                                         const std::atomic<bool>* stop) {
    if (const auto* m = std::get_if<Melding>(&v.inhoud)) return geen(m->tekst);
    if (const auto* p = std::get_if<Pad>(&v.inhoud); p && platform::soort_van_pad(p->pad) == platform::PadSoort::Map)
        return geen("map");

    const VoorbeeldRoute route = route_van(v.ext);
    const bool is_beeld = route == VoorbeeldRoute::Omgezet || route == VoorbeeldRoute::Raw;
    const bool is_pdf = route == VoorbeeldRoute::Pdf;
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
