// Restoring: read a result's data from its source and write it under a free, safe name.
#include "kern/herstel.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "kern/clusterreeksen.hpp"
#include "platform/schrijfmap.hpp"
#include "platform/schrijven.hpp"
#include "platform/zelfde_opslag.hpp"

namespace kern {

namespace {

constexpr size_t STUK = 4194304;  // 4 MiB: chunks of runs and spans, and the output buffer
constexpr size_t PAD_STUK = 1048576;
constexpr size_t MAX_NAAM = 255;  // bytes of one name on Linux file systems
constexpr uint32_t HOOGSTE_NUMMER = 99999;

constexpr size_t BLOK = 4096;  // the unit of holes and of unreadable pieces

bool alles_nul(std::span<const uint8_t> data) {
    return std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; });
}

uint32_t plus_verzadigd(uint32_t a, uint64_t b) {
    return static_cast<uint32_t>(std::min<uint64_t>(uint64_t{a} + std::min<uint64_t>(b, UINT32_MAX), UINT32_MAX));
}

// What the restore hands to the sink: data in chunks, zeros as holes when the sink takes them.
struct Afgifte {
    const HerstelPut& put;
    const HerstelGat& gat;
    HerstelTelling telling;

    tl::expected<void, std::string> fout(const OsFout& f) const {
        return tl::unexpected(fmt::format("Schrijven mislukt: {}", platform::fout_tekst(f)));
    }

    tl::expected<void, std::string> data(std::span<const uint8_t> stuk) {
        if (auto r = put(stuk); !r) return fout(r.error());
        telling.bytes += stuk.size();
        return {};
    }

    // n zero bytes: one hole, or zero chunks for a sink without holes.
    tl::expected<void, std::string> nullen(uint64_t n) {
        if (n == 0) return {};
        if (gat) {
            if (auto r = gat(n); !r) return fout(r.error());
            telling.bytes += n;
            return {};
        }
        static const std::vector<uint8_t> nul(STUK, 0);
        while (n > 0) {
            size_t deel = static_cast<size_t>(std::min<uint64_t>(n, STUK));
            if (auto r = data(std::span<const uint8_t>(nul).first(deel)); !r) return r;
            n -= deel;
        }
        return {};
    }

    // Bytes read from the source. For a sink with holes, every whole 4096-byte block of the file (counted
    // from its start) that holds only zeros becomes part of a hole.
    tl::expected<void, std::string> geef(std::span<const uint8_t> stuk) {
        const bool nul = alles_nul(stuk);
        if (telling.nul && !nul) telling.nul = false;
        if (!gat) return data(stuk);
        if (nul) return nullen(stuk.size());
        size_t data_begin = 0;
        size_t j = std::min(stuk.size(), static_cast<size_t>((BLOK - telling.bytes % BLOK) % BLOK));
        while (j + BLOK <= stuk.size()) {
            if (!alles_nul(stuk.subspan(j, BLOK))) {
                j += BLOK;
                continue;
            }
            size_t k = j + BLOK;
            while (k + BLOK <= stuk.size() && alles_nul(stuk.subspan(k, BLOK))) k += BLOK;
            if (j > data_begin) {
                if (auto r = data(stuk.subspan(data_begin, j - data_begin)); !r) return r;
            }
            if (auto r = nullen(k - j); !r) return r;
            data_begin = j = k;
        }
        if (data_begin < stuk.size()) return data(stuk.subspan(data_begin));
        return {};
    }
};

// Reads the file's bytes [o, o + n) from the source at positie, in chunks: what the source cannot
// deliver (past its end: a copy cut short) comes out as zeros counted as unreadable pieces, and bytes
// at or past geldig are a hole. Such zeros stop (afgekapt) where they would carry the file past the
// source's size: a corrupt run of 2^40 clusters past the end makes no file of 2^52 bytes.
tl::expected<void, std::string> lees_deel(const Bron& bron, const Stukken& s, uint64_t positie, uint64_t& o, uint64_t n,
                                          std::span<uint8_t> buffer, Afgifte& uit, bool& afgekapt) {
    const uint64_t eind = o + n;
    while (o < eind) {
        if (o >= s.geldig) return uit.nullen(eind - o).map([&] { o = eind; });
        uint64_t deel = std::min(eind, s.geldig) - o;
        if (positie >= bron.lengte) {
            if (o >= bron.lengte) {
                afgekapt = true;
                return {};
            }
            deel = std::min(deel, bron.lengte - o);
            uit.telling.slecht = plus_verzadigd(uit.telling.slecht, deel / BLOK + (deel % BLOK != 0));
            if (auto r = uit.nullen(deel); !r) return r;
        } else {
            deel = std::min(deel, uint64_t{buffer.size()});
            auto chunk = buffer.first(static_cast<size_t>(deel));
            auto r = lees_met_gaten(bron, positie, chunk);
            uit.telling.slecht = plus_verzadigd(uit.telling.slecht, r.slecht);
            if (auto g = uit.geef(chunk.first(static_cast<size_t>(r.gedekt))); !g) return g;
            if (r.gedekt < deel) {
                const uint64_t mist = deel - r.gedekt;
                uit.telling.slecht = plus_verzadigd(uit.telling.slecht, mist / BLOK + (mist % BLOK != 0));
                if (auto g = uit.nullen(mist); !g) return g;
            }
        }
        o += deel;
        positie = som(positie, deel).value_or(UINT64_MAX);
    }
    return {};
}

HerstelUitslag herstel_stukken(const Bron& bron, const Stukken& s, uint64_t limiet, const HerstelPut& put,
                               const HerstelGat& gat, Werkbuffer& werk) {
    Afgifte uit{put, gat, {}};
    const uint64_t h = std::min(s.grootte, limiet);
    const uint64_t cs = s.clustergrootte;
    auto buffer = werk.nullen(static_cast<size_t>(std::min<uint64_t>(STUK, h)));
    uint64_t o = 0;
    bool afgekapt = false;
    // Clusters that an earlier run of the file named already give a hole, not their bytes again:
    // the file's present bytes never exceed the volume's.
    const StukLijst stukken = zonder_herhaling(s.stukken);
    for (const Stuk& stuk : stukken) {
        if (o >= h || afgekapt) break;
        const uint64_t n = std::min(product(stuk.aantal, cs).value_or(UINT64_MAX), h - o);
        auto basis = product(stuk.lcn, cs);
        if (!stuk.aanwezig) {
            if (auto r = uit.nullen(n); !r) return tl::unexpected(r.error());
            o += n;
            continue;
        }
        // A run whose place cannot be expressed lies past the end of any source.
        auto r = lees_deel(bron, s, basis.value_or(UINT64_MAX), o, n, buffer, uit, afgekapt);
        if (!r) return tl::unexpected(r.error());
    }
    // Zeros for a size the runs do not cover stop at the volume's size: a corrupt size of 2^63 does
    // not make a file of 2^63 bytes.
    const uint64_t vul_tot = std::min(h, bron.lengte);
    if (!afgekapt && o < vul_tot) {
        if (auto r = uit.nullen(vul_tot - o); !r) return tl::unexpected(r.error());
    }
    return uit.telling;
}

HerstelUitslag herstel_reeks(const Bron& bron, const Reeks& r, uint64_t limiet, const HerstelPut& put,
                             const HerstelGat& gat, Werkbuffer& werk) {
    Afgifte uit{put, gat, {}};
    const uint64_t n = std::min(r.lengte, limiet);
    auto buffer = werk.nullen(static_cast<size_t>(std::min<uint64_t>(STUK, n)));
    uint64_t e = 0;
    while (e < n) {
        auto positie = som(r.begin, e);
        if (!positie) break;
        auto chunk = buffer.first(static_cast<size_t>(std::min<uint64_t>(n - e, STUK)));
        auto lezing = lees_met_gaten(bron, *positie, chunk);
        uit.telling.slecht = plus_verzadigd(uit.telling.slecht, lezing.slecht);
        if (lezing.gedekt == 0) break;
        if (auto g = uit.geef(chunk.first(static_cast<size_t>(lezing.gedekt))); !g) return tl::unexpected(g.error());
        e += lezing.gedekt;
    }
    return uit.telling;
}

HerstelUitslag herstel_pad(const Pad& p, uint64_t limiet, const HerstelPut& put, const HerstelGat& gat,
                           Werkbuffer& werk) {
    if (platform::soort_van_pad(p.pad) == platform::PadSoort::Map)
        return tl::unexpected(std::string("Dit is een map; herstel ze met de knop Herstellen."));
    // The path comes from a listing: a link put there since is not followed out of it.
    auto bestand = platform::open_zonder_link_te_lezen(p.pad);
    if (!bestand) return tl::unexpected(platform::fout_tekst(bestand.error()));
    Afgifte uit{put, gat, {}};
    auto buffer = werk.nullen(static_cast<size_t>(std::min<uint64_t>(PAD_STUK, limiet)));
    uint64_t rest = limiet, pos = 0;
    while (rest > 0) {
        auto n = platform::lees_vol(*bestand, pos, buffer.data(), static_cast<size_t>(std::min<uint64_t>(rest, PAD_STUK)));
        if (!n) return tl::unexpected(platform::fout_tekst(n.error()));
        if (*n == 0) break;
        if (auto g = uit.geef(buffer.first(*n)); !g) return tl::unexpected(g.error());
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

std::span<uint8_t> Werkbuffer::ruw(size_t n) {
    if (!buffer_ || n > buffer_->size()) buffer_.emplace(n);
    return buffer_->span().first(n);
}

std::span<uint8_t> Werkbuffer::nullen(size_t n) {
    auto uit = ruw(n);
    std::fill(uit.begin(), uit.end(), uint8_t{0});
    return uit;
}

HerstelUitslag herstel_inhoud(const std::optional<Bron>& bron, const Vondst& vondst, uint64_t limiet,
                              const HerstelPut& put, const HerstelGat& gat, Werkbuffer* werk) {
    Werkbuffer eigen;
    Werkbuffer& buffer = werk ? *werk : eigen;
    if (const auto* t = std::get_if<InTabel>(&vondst.inhoud)) {
        // The bytes of the record go to the sink in one call, also when there are none.
        auto bytes = std::span<const uint8_t>(t->bytes).first(static_cast<size_t>(std::min<uint64_t>(t->bytes.size(), limiet)));
        Afgifte uit{put, gat, {}};
        uit.telling.nul = alles_nul(bytes);
        if (auto r = uit.data(bytes); !r) return tl::unexpected(r.error());
        return uit.telling;
    }
    if (const auto* s = std::get_if<Stukken>(&vondst.inhoud)) {
        if (!bron) return tl::unexpected(std::string("Geen bron"));
        return herstel_stukken(*bron, *s, limiet, put, gat, buffer);
    }
    if (const auto* r = std::get_if<Reeks>(&vondst.inhoud)) {
        if (!bron) return tl::unexpected(std::string("Geen bron"));
        return herstel_reeks(*bron, *r, limiet, put, gat, buffer);
    }
    if (const auto* p = std::get_if<Pad>(&vondst.inhoud)) return herstel_pad(*p, limiet, put, gat, buffer);
    return tl::unexpected(std::get<Melding>(vondst.inhoud).tekst);
}

Uitvoer nieuwe_uitvoer(platform::Bestand bestand, size_t buffer, Werkbuffer& geleend) {
    Uitvoer uit;
    uit.bestand = std::move(bestand);
    uit.grootte = std::clamp<size_t>(buffer, 1, STUK);
    uit.buffer = geleend.ruw(uit.grootte);
    return uit;
}

Uitvoer nieuwe_uitvoer(platform::Bestand bestand, size_t buffer) {
    Uitvoer uit;
    uit.bestand = std::move(bestand);
    uit.grootte = std::clamp<size_t>(buffer, 1, STUK);
    uit.buffer = uit.eigen.ruw(uit.grootte);
    return uit;
}

namespace {

// Writes the buffered bytes, then moves past a pending hole.
tl::expected<void, OsFout> leeg_buffer(Uitvoer& u) {
    if (u.gevuld > 0) {
        size_t n = u.gevuld;
        u.gevuld = 0;
        if (auto r = platform::schrijf_alles(u.bestand, u.buffer.data(), n); !r) return r;
        u.positie += n;
    }
    if (u.gat > 0) {
        uint64_t n = u.gat;
        u.gat = 0;
        if (auto r = platform::sla_over(u.bestand, n); !r) return r;
        u.positie += n;
    }
    return {};
}

}  // namespace

tl::expected<void, OsFout> schrijf_uitvoer(Uitvoer& u, std::span<const uint8_t> stuk) {
    if (u.gat > 0) {
        if (auto r = leeg_buffer(u); !r) return r;
    }
    if (stuk.size() <= u.grootte - u.gevuld) {
        if (!stuk.empty()) std::memcpy(u.buffer.data() + u.gevuld, stuk.data(), stuk.size());
        u.gevuld += stuk.size();
        return {};
    }
    if (auto r = leeg_buffer(u); !r) return r;
    if (stuk.size() >= u.grootte) {
        if (auto r = platform::schrijf_alles(u.bestand, stuk.data(), stuk.size()); !r) return r;
        u.positie += stuk.size();
        return {};
    }
    std::memcpy(u.buffer.data(), stuk.data(), stuk.size());
    u.gevuld = stuk.size();
    return {};
}

tl::expected<void, OsFout> gat_in_uitvoer(Uitvoer& u, uint64_t n) {
    if (n > UINT64_MAX - u.gat) return tl::unexpected(platform::fout_van_code(EFBIG));
    u.gat += n;
    return {};
}

tl::expected<void, OsFout> spoel_uitvoer(Uitvoer& u) {
    // A hole at the end still has to make the file that long.
    const bool gat_aan_het_eind = u.gat > 0;
    if (auto r = leeg_buffer(u); !r) return r;
    if (gat_aan_het_eind) return platform::zet_lengte(u.bestand, u.positie);
    return {};
}

void sluit_uitvoer(Uitvoer& u) {
    u.gat = 0;
    (void)leeg_buffer(u);
    u.buffer = {};
    u.eigen = Werkbuffer();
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

uint32_t VrijeNamen::eerste(const std::string& map, const std::string& naam) {
    std::lock_guard slot(slot_);
    auto it = volgende_.find(map + '/' + naam);
    return it == volgende_.end() ? 1 : it->second;
}

void VrijeNamen::genomen(const std::string& map, const std::string& naam, uint32_t n) {
    std::lock_guard slot(slot_);
    uint32_t& volgende = volgende_[map + '/' + naam];
    volgende = std::max(volgende, n + 1);
}

uint64_t VrijeNamen::proeven() const {
    std::lock_guard slot(slot_);
    return proeven_;
}

void VrijeNamen::tel_proef() {
    std::lock_guard slot(slot_);
    ++proeven_;
}

namespace {

// "doel/" and "doel" both give "doel/naam".
std::string pad_in(const std::string& map, const std::string& naam) {
    return !map.empty() && map.back() == '/' ? map + naam : map + "/" + naam;
}

}  // namespace

namespace {

constexpr size_t OPEN_MAPPEN = 64;  // folders a job keeps open: results mostly come folder by folder

tl::unexpected<std::string> map_fout(const OsFout& f) {
    return tl::unexpected(fmt::format("Kan map niet maken: {}", platform::fout_tekst(f)));
}

}  // namespace

tl::expected<Doelmappen::Map, std::string> Doelmappen::van(const Vondst& vondst) {
    Map uit{wortel_, doelmap_, wortel_ != nullptr};
    if (!uit.map) {
        auto map = platform::maak_en_open_map(doelmap_);
        if (!map) return map_fout(map.error());
        uit.map = wortel_ = std::make_shared<const platform::Bestand>(std::move(*map));
    }
    if (!structuur_) return uit;
    size_t begin = 0;
    while (begin <= vondst.map.size()) {
        size_t eind = vondst.map.find_first_of("\\/", begin);
        if (eind == std::string::npos) eind = vondst.map.size();
        std::string stuk = vondst.map.substr(begin, eind - begin);
        begin = eind + 1;
        if (stuk.empty()) continue;
        std::erase(stuk, ':');
        std::string naam = veilige_naam(stuk);
        std::string pad = pad_in(uit.pad, naam);
        auto open = std::find_if(open_.begin(), open_.end(), [&](const auto& m) { return m.first == pad; });
        if (open != open_.end()) {
            uit.map = open->second;
            uit.bewaard = true;
        } else {
            auto sub = platform::maak_submap(*uit.map, naam);
            if (!sub) return map_fout(sub.error());
            uit.map = bewaar(pad, std::move(*sub));
        }
        uit.pad = std::move(pad);
    }
    return uit;
}

std::shared_ptr<const platform::Bestand> Doelmappen::bewaar(std::string pad, platform::Bestand map) {
    if (open_.size() >= OPEN_MAPPEN) open_.erase(open_.begin());
    open_.emplace_back(std::move(pad), std::make_shared<const platform::Bestand>(std::move(map)));
    return open_.back().second;
}

void Doelmappen::vergeet() {
    wortel_.reset();
    open_.clear();
}

std::variant<HerstelPlek, HerstelUitslag> neem_plek(const Vondst& vondst, Doelmappen& mappen, VrijeNamen* namen) {
    auto gevonden = mappen.van(vondst);
    if (!gevonden) return HerstelUitslag(tl::unexpected(gevonden.error()));
    const platform::Bestand& map = *gevonden->map;
    const std::string& pad = gevonden->pad;
    const std::string naam = veilige_naam(vondst.naam);
    auto vrij = [&](uint32_t n) { return n == 1 ? naam : genummerde_naam(naam, n); };
    // The numbers below the first one worth trying were all found taken by earlier results.
    const uint32_t eerste = namen ? namen->eerste(pad, naam) : 1;
    auto proef = [namen] {
        if (namen) namen->tel_proef();
    };
    auto mislukt = [](std::string tekst) { return HerstelUitslag(tl::unexpected(std::move(tekst))); };

    if (const auto* p = std::get_if<Pad>(&vondst.inhoud); p && platform::soort_van_pad(p->pad) == platform::PadSoort::Map) {
        uint32_t n = eerste;
        for (; n <= HOOGSTE_NUMMER; ++n) {
            proef();
            if (!platform::bestaat_in(map, vrij(n))) break;
        }
        if (n > HOOGSTE_NUMMER) return mislukt(platform::fout_tekst(platform::fout_van_code(EEXIST)));
        auto sub = platform::maak_submap(map, vrij(n));
        if (!sub) return mislukt(platform::fout_tekst(sub.error()));
        if (namen) namen->genomen(pad, naam, n);
        if (auto r = kopieer_inhoud(p->pad, *sub); !r) return mislukt(platform::fout_tekst(r.error()));
        return HerstelUitslag(HerstelTelling{vondst.grootte, 0, false, pad_in(pad, vrij(n))});
    }

    // The name is claimed by creating it exclusively; a taken name (also one taken between two
    // tries) moves on to the next number, so nothing that exists is ever replaced.
    for (uint32_t n = eerste; n <= HOOGSTE_NUMMER; ++n) {
        proef();
        if (n > 1 && platform::bestaat_in(map, vrij(n))) continue;
        auto nieuw = platform::maak_nieuw_bestand(map, vrij(n));
        if (nieuw) {
            if (namen) namen->genomen(pad, naam, n);
            return HerstelPlek{std::move(*nieuw), pad_in(pad, vrij(n))};
        }
        // A folder kept open from an earlier result was removed since: reached anew, it is made again.
        if (nieuw.error().code == ENOENT && gevonden->bewaard) {
            mappen.vergeet();
            return neem_plek(vondst, mappen, namen);
        }
        if (nieuw.error().code != EEXIST)
            return mislukt(fmt::format("Kan bestand niet maken: {}", platform::fout_tekst(nieuw.error())));
    }
    return mislukt(fmt::format("Kan bestand niet maken: {}", platform::fout_tekst(platform::fout_van_code(EEXIST))));
}

HerstelUitslag vul_plek(const std::optional<Bron>& bron, const Vondst& vondst, HerstelPlek plek, Werkbuffer* lezen,
                        Werkbuffer* schrijven) {
    // A small file gets a buffer of its own size: no 4 MiB mapped and unmapped for every file. A file
    // that turns out larger (a readable file that grew) is still written whole, the buffer just fills.
    const auto grootte = static_cast<size_t>(std::clamp<uint64_t>(vondst.grootte, 4096, STUK));
    Uitvoer uitvoer = schrijven ? nieuwe_uitvoer(std::move(plek.bestand), grootte, *schrijven)
                                : nieuwe_uitvoer(std::move(plek.bestand), grootte);
    // Zeros the file only claims (sparse runs, past its initialised size, all-zero blocks) become
    // holes: the restored file reads the same, but a crafted run of a terabyte fills no disk.
    auto telling = herstel_inhoud(
        bron, vondst, GEEN_LIMIET, [&uitvoer](std::span<const uint8_t> stuk) { return schrijf_uitvoer(uitvoer, stuk); },
        [&uitvoer](uint64_t n) { return gat_in_uitvoer(uitvoer, n); }, lezen);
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
    telling->pad = std::move(plek.pad);
    return telling;
}

HerstelUitslag herstel_naar_map(const std::optional<Bron>& bron, const Vondst& vondst, const std::string& doelmap,
                                bool structuur, VrijeNamen* namen) {
    Doelmappen mappen(doelmap, structuur);
    auto plek = neem_plek(vondst, mappen, namen);
    if (auto* klaar = std::get_if<HerstelUitslag>(&plek)) return std::move(*klaar);
    return vul_plek(bron, vondst, std::get<HerstelPlek>(std::move(plek)));
}

bool doel_op_bron(const std::string& bron_pad, const std::string& doelmap) {
    return platform::zelfde_opslag(platform::opslag_van(bron_pad), platform::opslag_onder(doelmap));
}

}  // namespace kern
