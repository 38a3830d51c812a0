// Restoring: read a result's data from its source and write it under a free, safe name.
#include "kern/herstel.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "platform/schrijfmap.hpp"

namespace kern {

namespace {

constexpr size_t STUK = 4194304;  // 4 MiB: chunks of runs and spans, and the output buffer
constexpr size_t PAD_STUK = 1048576;
constexpr size_t MAX_NAAM = 255;  // bytes of one name on Linux file systems
constexpr uint32_t HOOGSTE_NUMMER = 99999;

bool alles_nul(std::span<const uint8_t> data) {
    return std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; });
}

struct Afgifte {
    const HerstelPut& put;
    HerstelTelling telling;

    tl::expected<void, std::string> geef(std::span<const uint8_t> stuk) {
        if (telling.nul && !alles_nul(stuk)) telling.nul = false;
        if (auto r = put(stuk); !r) return tl::unexpected(fmt::format("Schrijven mislukt: {}", platform::fout_tekst(r.error())));
        telling.bytes += stuk.size();
        return {};
    }
};

tl::expected<HerstelTelling, std::string> herstel_stukken(const Bron& bron, const Stukken& s, uint64_t limiet,
                                                          const HerstelPut& put) {
    Afgifte uit{put, {}};
    const uint64_t h = std::min(s.grootte, limiet);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(STUK, h)), 0);
    uint64_t o = 0;
    // Zeros that stand for data the volume does not hold (past its end, past the runs) stop at the
    // volume's size: a corrupt size of 2^63 must not fill the target disk.
    bool afgekapt = false;
    for (const Stuk& stuk : s.stukken) {
        if (o >= h || afgekapt) break;
        uint64_t run_bytes = product(stuk.aantal, s.clustergrootte).value_or(UINT64_MAX);
        auto basis = product(stuk.lcn, s.clustergrootte);
        uint64_t in_run = 0;
        while (in_run < run_bytes && o < h) {
            uint64_t n = std::min({run_bytes - in_run, h - o, uint64_t{buffer.size()}});
            auto chunk = std::span<uint8_t>(buffer).first(static_cast<size_t>(n));
            bool gelezen = false;
            if (stuk.aanwezig && o < s.geldig && basis) {
                if (auto positie = som(*basis, in_run)) {
                    if (*positie >= bron.lengte) {
                        if (o >= bron.lengte) {
                            afgekapt = true;
                            break;
                        }
                        n = std::min(n, bron.lengte - o);
                        chunk = chunk.first(static_cast<size_t>(n));
                    }
                    auto r = lees_met_gaten(bron, *positie, chunk);
                    uit.telling.slecht += r.slecht;
                    if (r.gedekt < n) std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(r.gedekt), chunk.end(), 0);
                    if (o + n > s.geldig) std::fill(chunk.begin() + static_cast<std::ptrdiff_t>(s.geldig - o), chunk.end(), 0);
                    gelezen = true;
                }
            }
            if (!gelezen) std::fill(chunk.begin(), chunk.end(), 0);
            if (auto r = uit.geef(chunk); !r) return tl::unexpected(r.error());
            o += n;
            in_run += n;
        }
    }
    std::fill(buffer.begin(), buffer.end(), 0);
    const uint64_t vul_tot = std::min(h, bron.lengte);
    while (o < vul_tot) {
        uint64_t n = std::min(vul_tot - o, uint64_t{buffer.size()});
        if (auto r = uit.geef(std::span<const uint8_t>(buffer).first(static_cast<size_t>(n))); !r) return tl::unexpected(r.error());
        o += n;
    }
    return uit.telling;
}

tl::expected<HerstelTelling, std::string> herstel_reeks(const Bron& bron, const Reeks& r, uint64_t limiet,
                                                        const HerstelPut& put) {
    Afgifte uit{put, {}};
    const uint64_t n = std::min(r.lengte, limiet);
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(STUK, n)), 0);
    uint64_t e = 0;
    while (e < n) {
        auto positie = som(r.begin, e);
        if (!positie) break;
        auto chunk = std::span<uint8_t>(buffer).first(static_cast<size_t>(std::min<uint64_t>(n - e, STUK)));
        auto lezing = lees_met_gaten(bron, *positie, chunk);
        uit.telling.slecht += lezing.slecht;
        if (lezing.gedekt == 0) break;
        if (auto g = uit.geef(chunk.first(static_cast<size_t>(lezing.gedekt))); !g) return tl::unexpected(g.error());
        e += lezing.gedekt;
    }
    return uit.telling;
}

tl::expected<HerstelTelling, std::string> herstel_pad(const Pad& p, uint64_t limiet, const HerstelPut& put) {
    if (platform::soort_van_pad(p.pad) == platform::PadSoort::Map)
        return tl::unexpected(std::string("Dit is een map; herstel ze met de knop Herstellen."));
    // The path comes from a listing: a link put there since is not followed out of it.
    auto bestand = platform::open_zonder_link_te_lezen(p.pad);
    if (!bestand) return tl::unexpected(platform::fout_tekst(bestand.error()));
    Afgifte uit{put, {}};
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<uint64_t>(PAD_STUK, limiet)), 0);
    uint64_t rest = limiet, pos = 0;
    while (rest > 0) {
        auto n = platform::lees_vol(*bestand, pos, buffer.data(), static_cast<size_t>(std::min<uint64_t>(rest, PAD_STUK)));
        if (!n) return tl::unexpected(platform::fout_tekst(n.error()));
        if (*n == 0) break;
        if (auto g = uit.geef(std::span<const uint8_t>(buffer).first(*n)); !g) return tl::unexpected(g.error());
        rest -= *n;
        pos += *n;
    }
    return uit.telling;
}

// Cuts a UTF-8 text to at most max bytes, at a character boundary.
std::string_view knip_utf8(std::string_view tekst, size_t max) {
    if (tekst.size() <= max) return tekst;
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(tekst[n]) & 0xC0) == 0x80) --n;
    return tekst.substr(0, n);
}

// Stem and dotted extension as the free-name rule takes them.
std::pair<std::string_view, std::string_view> stam_en_ext(std::string_view naam) {
    auto punt = naam.rfind('.');
    if (punt == std::string_view::npos || punt == 0 || naam == "..") return {naam, {}};
    return {naam.substr(0, punt), naam.substr(punt)};
}

std::string zonder_staart(std::string tekst) {
    while (!tekst.empty() && (tekst.back() == '.' || tekst.back() == ' ')) tekst.pop_back();
    return tekst;
}

// Copies the entries of folder van into the opened folder naar; links stay links.
tl::expected<void, OsFout> kopieer_inhoud(const std::string& van, const platform::Bestand& naar) {
    auto namen = platform::lijst_map(van);
    if (!namen) return tl::unexpected(namen.error());
    for (const std::string& naam : *namen) {
        std::string bron = van + "/" + naam;
        if (platform::soort_van_pad(bron) == platform::PadSoort::Map) {
            auto sub = platform::maak_submap(naar, naam);
            if (!sub) return tl::unexpected(sub.error());
            if (auto r = kopieer_inhoud(bron, *sub); !r) return r;
        } else if (auto r = platform::kopieer_bestand(bron, naar, naam); !r) {
            return r;
        }
    }
    return {};
}

}  // namespace

tl::expected<HerstelTelling, std::string> herstel_inhoud(const std::optional<Bron>& bron, const Vondst& vondst,
                                                         uint64_t limiet, const HerstelPut& put) {
    if (const auto* t = std::get_if<InTabel>(&vondst.inhoud)) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(t->bytes.size(), limiet));
        Afgifte uit{put, {}};
        if (auto r = uit.geef(std::span<const uint8_t>(t->bytes).first(n)); !r) return tl::unexpected(r.error());
        return uit.telling;
    }
    if (const auto* s = std::get_if<Stukken>(&vondst.inhoud)) {
        if (!bron) return tl::unexpected(std::string("Geen bron"));
        return herstel_stukken(*bron, *s, limiet, put);
    }
    if (const auto* r = std::get_if<Reeks>(&vondst.inhoud)) {
        if (!bron) return tl::unexpected(std::string("Geen bron"));
        return herstel_reeks(*bron, *r, limiet, put);
    }
    if (const auto* p = std::get_if<Pad>(&vondst.inhoud)) return herstel_pad(*p, limiet, put);
    return tl::unexpected(std::get<Melding>(vondst.inhoud).tekst);
}

Uitvoer nieuwe_uitvoer(platform::Bestand bestand, size_t buffer) {
    Uitvoer uit;
    uit.bestand = std::move(bestand);
    uit.grootte = std::clamp<size_t>(buffer, 1, STUK);
    uit.buffer.reset(new uint8_t[uit.grootte]);
    return uit;
}

tl::expected<void, OsFout> schrijf_uitvoer(Uitvoer& u, std::span<const uint8_t> stuk) {
    if (stuk.size() <= u.grootte - u.gevuld) {
        if (!stuk.empty()) std::memcpy(u.buffer.get() + u.gevuld, stuk.data(), stuk.size());
        u.gevuld += stuk.size();
        return {};
    }
    if (auto r = spoel_uitvoer(u); !r) return r;
    if (stuk.size() >= u.grootte) return platform::schrijf_alles(u.bestand, stuk.data(), stuk.size());
    std::memcpy(u.buffer.get(), stuk.data(), stuk.size());
    u.gevuld = stuk.size();
    return {};
}

tl::expected<void, OsFout> spoel_uitvoer(Uitvoer& u) {
    if (u.gevuld == 0) return {};
    size_t n = u.gevuld;
    u.gevuld = 0;
    return platform::schrijf_alles(u.bestand, u.buffer.get(), n);
}

void sluit_uitvoer(Uitvoer& u) {
    (void)spoel_uitvoer(u);
    u.buffer.reset();
    u.grootte = 0;
    u.bestand = platform::Bestand();
}

std::string veilige_naam(std::string_view naam) {
    std::string uit;
    uit.reserve(naam.size());
    for (char c : naam) {
        bool verboden = static_cast<unsigned char>(c) < 32 || std::strchr("<>:\"/\\|?*", c) != nullptr;
        uit += verboden ? '_' : c;
    }
    uit = zonder_staart(std::move(uit));
    if (uit.size() > MAX_NAAM) {
        auto [stam, ext] = stam_en_ext(uit);
        if (ext.size() < MAX_NAAM / 2) uit = std::string(knip_utf8(stam, MAX_NAAM - ext.size())) + std::string(ext);
        else uit = std::string(knip_utf8(uit, MAX_NAAM));
        uit = zonder_staart(std::move(uit));
    }
    return uit.empty() ? "_" : uit;
}

std::string genummerde_naam(const std::string& naam, uint32_t nummer) {
    auto [stam, ext] = stam_en_ext(naam);
    std::string achter = fmt::format(" ({})", nummer);
    // A name at the length limit gives up the end of its stem for the number.
    size_t ruimte = MAX_NAAM > achter.size() + ext.size() ? MAX_NAAM - achter.size() - ext.size() : 0;
    return fmt::format("{}{}{}", knip_utf8(stam, ruimte), achter, ext);
}

tl::expected<void, OsFout> kopieer_map(const std::string& van, const std::string& naar) {
    auto doel = platform::maak_en_open_map(naar);
    if (!doel) return tl::unexpected(doel.error());
    return kopieer_inhoud(van, *doel);
}

tl::expected<HerstelTelling, std::string> herstel_naar_map(const std::optional<Bron>& bron, const Vondst& vondst,
                                                           const std::string& doelmap, bool structuur) {
    auto map_fout = [](const OsFout& f) { return tl::unexpected(fmt::format("Kan map niet maken: {}", platform::fout_tekst(f))); };
    auto map = platform::maak_en_open_map(doelmap);
    if (!map) return map_fout(map.error());
    std::string pad = doelmap;
    if (structuur) {
        size_t begin = 0;
        while (begin <= vondst.map.size()) {
            size_t eind = vondst.map.find_first_of("\\/", begin);
            if (eind == std::string::npos) eind = vondst.map.size();
            std::string stuk = vondst.map.substr(begin, eind - begin);
            begin = eind + 1;
            if (stuk.empty()) continue;
            std::erase(stuk, ':');
            std::string naam = veilige_naam(stuk);
            auto sub = platform::maak_submap(*map, naam);
            if (!sub) return map_fout(sub.error());
            *map = std::move(*sub);
            pad += "/" + naam;
        }
    }
    const std::string naam = veilige_naam(vondst.naam);
    auto vrij = [&](uint32_t n) { return n == 1 ? naam : genummerde_naam(naam, n); };

    if (const auto* p = std::get_if<Pad>(&vondst.inhoud); p && platform::soort_van_pad(p->pad) == platform::PadSoort::Map) {
        uint32_t n = 1;
        while (n <= HOOGSTE_NUMMER && platform::bestaat_in(*map, vrij(n))) ++n;
        if (n > HOOGSTE_NUMMER) return tl::unexpected(platform::fout_tekst(platform::fout_van_code(EEXIST)));
        auto sub = platform::maak_submap(*map, vrij(n));
        if (!sub) return tl::unexpected(platform::fout_tekst(sub.error()));
        if (auto r = kopieer_inhoud(p->pad, *sub); !r) return tl::unexpected(platform::fout_tekst(r.error()));
        HerstelTelling t{vondst.grootte, 0, false, pad + "/" + vrij(n)};
        return t;
    }

    // The name is claimed by creating it exclusively; a taken name (also one taken between two
    // tries) moves on to the next number, so nothing that exists is ever replaced.
    std::optional<platform::Bestand> bestand;
    std::string gekozen;
    for (uint32_t n = 1; n <= HOOGSTE_NUMMER && !bestand; ++n) {
        if (n > 1 && platform::bestaat_in(*map, vrij(n))) continue;
        auto nieuw = platform::maak_nieuw_bestand(*map, vrij(n));
        if (nieuw) {
            bestand = std::move(*nieuw);
            gekozen = vrij(n);
        } else if (nieuw.error().code != EEXIST) {
            return tl::unexpected(fmt::format("Kan bestand niet maken: {}", platform::fout_tekst(nieuw.error())));
        }
    }
    if (!bestand)
        return tl::unexpected(fmt::format("Kan bestand niet maken: {}", platform::fout_tekst(platform::fout_van_code(EEXIST))));

    // A small file gets a buffer of its own size: no 4 MiB mapped and unmapped for every file. A file
    // that turns out larger (a readable file that grew) is still written whole, the buffer just fills.
    Uitvoer uitvoer = nieuwe_uitvoer(std::move(*bestand), static_cast<size_t>(std::clamp<uint64_t>(vondst.grootte, 4096, STUK)));
    auto telling = herstel_inhoud(bron, vondst, GEEN_LIMIET, [&uitvoer](std::span<const uint8_t> stuk) {
        return schrijf_uitvoer(uitvoer, stuk);
    });
    if (!telling) {
        sluit_uitvoer(uitvoer);
        return telling;
    }
    if (auto r = spoel_uitvoer(uitvoer); !r) {
        sluit_uitvoer(uitvoer);
        return tl::unexpected(platform::fout_tekst(r.error()));
    }
    // Last-write time as a Windows file time: 100-ns units since 1601, only when it is positive and
    // fits that form; otherwise the time of writing stays.
    constexpr int64_t GROOTSTE_SECONDEN = (INT64_MAX - 116444736000000000LL) / 10000000LL;
    if (vondst.gewijzigd > 0 && vondst.gewijzigd <= GROOTSTE_SECONDEN) (void)platform::zet_wijzigtijd(uitvoer.bestand, vondst.gewijzigd);
    sluit_uitvoer(uitvoer);
    telling->pad = pad + "/" + gekozen;
    return telling;
}

}  // namespace kern
