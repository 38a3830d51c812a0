// voorbeeld: the engine's preview of one result, put into the answer the page reads.
#include "voorbeeld.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "kern/tekst.hpp"
#include "lezers.hpp"
#include "opdrachten.hpp"

namespace norvi {

namespace {

using json = nlohmann::json;

const char* soort_woord(kern::VoorbeeldSoort soort) {
    switch (soort) {
        case kern::VoorbeeldSoort::Geen: return "geen";
        case kern::VoorbeeldSoort::Nul: return "nul";
        case kern::VoorbeeldSoort::Beeld: return "beeld";
        case kern::VoorbeeldSoort::Pdf: return "pdf";
        case kern::VoorbeeldSoort::Video: return "video";
        case kern::VoorbeeldSoort::Audio: return "audio";
        case kern::VoorbeeldSoort::Tekst: return "tekst";
        case kern::VoorbeeldSoort::Hex: return "hex";
    }
    return "geen";
}

json als_json(const kern::VoorbeeldInhoud& v) {
    json antwoord{{"soort", soort_woord(v.soort)}};
    if (!v.fout.empty()) antwoord["fout"] = v.fout;
    if (v.mime) antwoord["mime"] = *v.mime;
    if (v.kop_klopt) antwoord["kop_klopt"] = *v.kop_klopt == 2 ? json(nullptr) : json(*v.kop_klopt == 1);
    if (v.slecht) antwoord["slecht"] = *v.slecht;
    if (v.omgezet) antwoord["omgezet"] = true;
    switch (v.lading) {
        case kern::Lading::Geen: break;
        case kern::Lading::Data: antwoord["data"] = base64(v.bytes); break;
        case kern::Lading::Tekst:
            antwoord["tekst"] = kern::geldige_utf8(std::string_view(reinterpret_cast<const char*>(v.bytes.data()), v.bytes.size()));
            break;
        case kern::Lading::Hex: antwoord["hex"] = hex_dump(v.bytes); break;
    }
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

tl::expected<json, std::string> voorbeeld_soort(Toestand& toestand, uint32_t id, const std::atomic<bool>* stop) {
    auto gevonden = toestand.vondsten.met([id](const std::vector<kern::Vondst>& lijst) -> std::optional<kern::Vondst> {
        for (const auto& v : lijst)
            if (v.id == id) return kern::kloon_vondst(v);
        return std::nullopt;
    });
    if (!gevonden) return tl::unexpected(std::string("Niet gevonden"));
    auto inhoud = kern::voorbeeld_van(toestand.scan_bron.kopie(), *gevonden, stop);
    if (!inhoud) return tl::unexpected(inhoud.error());
    return als_json(*inhoud);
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
