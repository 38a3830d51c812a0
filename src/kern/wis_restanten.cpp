// The remnant wipe: overwrite, directly on an NTFS volume, the clusters that chosen deleted files
// occupied and that the volume bitmap still reports as free, then read every one of them back.
#include <algorithm>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "kern/bytes.hpp"
#include "kern/clusterreeksen.hpp"
#include "kern/ntfs.hpp"
#include "kern/veilig.hpp"
#include "kern/wis.hpp"
#include "platform/schijfkaart.hpp"
#include "platform/schrijven.hpp"
#include "platform/zelfde_opslag.hpp"

namespace kern {

namespace {

constexpr uint64_t GEEN_EINDE = std::numeric_limits<uint64_t>::max();

struct Reeksen {
    std::vector<std::pair<uint64_t, uint64_t>> paren;  // (first cluster, count)
};

// The cluster ranges of a found file, or the reason it has none to wipe here.
tl::expected<Reeksen, std::string> reeksen_van(const Vondst& v, uint64_t cs) {
    if (v.herkomst == Herkomst::Versie || v.herkomst == Herkomst::Bestaand)
        return tl::unexpected(std::string("bestaand bestand; gebruik \"Veilig verwijderen\""));
    Reeksen uit;
    if (const auto* stukken = std::get_if<Stukken>(&v.inhoud)) {
        for (const auto& stuk : stukken->stukken) {
            if (stuk.aanwezig) uit.paren.emplace_back(stuk.lcn, stuk.aantal);
        }
        return uit;
    }
    if (const auto* reeks = std::get_if<Reeks>(&v.inhoud)) {
        // ceil((begin + lengte) / cs) - floor(begin / cs), without forming begin + lengte.
        uint64_t rest = reeks->begin % cs + reeks->lengte % cs;
        uint64_t aantal = reeks->lengte / cs + rest / cs + (rest % cs != 0 ? 1 : 0);
        uit.paren.emplace_back(reeks->begin / cs, aantal);
        return uit;
    }
    if (std::holds_alternative<InTabel>(v.inhoud))
        return tl::unexpected(std::string("klein bestand in de bestandstabel; wis de vrije ruimte"));
    return tl::unexpected(std::string("niet op deze schijf"));
}

// Where a file's clusters may be written: below `bruikbaar` (inside the volume, covered by the bitmap
// and wholly inside the source); `volume_eind` is where the volume and its bitmap end, so that what
// lies between the two is known to be cut off by a source shorter than its volume.
struct Grenzen {
    uint64_t bruikbaar;
    uint64_t volume_eind;
};

// The cluster ranges [begin, end) of one file to walk. Clipped by arithmetic: what lies past the
// usable clusters is counted in `buiten`, never walked, and `voorbij_bron` tells whether any of it
// lay inside the volume but past the end of the source. Overlapping runs (a damaged or hostile run
// list can repeat one range hundreds of times) are merged, so each cluster is walked once per file.
std::vector<std::pair<uint64_t, uint64_t>> te_lopen(const std::vector<std::pair<uint64_t, uint64_t>>& paren,
                                                    Grenzen grenzen, uint64_t& buiten, bool& voorbij_bron) {
    ClusterReeksen binnen;
    for (auto [eerste, aantal] : paren) {
        uint64_t n = eerste < grenzen.bruikbaar ? std::min(aantal, grenzen.bruikbaar - eerste) : 0;
        buiten += aantal - n;
        if (n > 0) binnen.voeg_toe(eerste, eerste + n);
        const uint64_t eind = aantal > GEEN_EINDE - eerste ? GEEN_EINDE : eerste + aantal;
        if (aantal > n && std::max(eerste, grenzen.bruikbaar) < std::min(eind, grenzen.volume_eind)) voorbij_bron = true;
    }
    return binnen.reeksen();
}

// The write handle: unbuffered where the file system allows, so that each pass reaches the medium
// and the read-back comes from it; otherwise the cache, flushed and dropped before reading back.
struct Schrijver {
    platform::Bestand gebufferd;
    platform::Bestand rechtstreeks;
    bool direct() const { return rechtstreeks.open(); }
    const platform::Bestand& handvat() const { return direct() ? rechtstreeks : gebufferd; }

    tl::expected<void, OsFout> schrijf(uint64_t pos, std::span<const uint8_t> data) {
        auto s = platform::schrijf_vol(handvat(), pos, data);
        if (!s && direct() && s.error().code == EINVAL) {
            // The device wants larger units than a cluster: go on through the cache.
            rechtstreeks = platform::Bestand();
            return platform::schrijf_vol(gebufferd, pos, data);
        }
        return s;
    }

    tl::expected<size_t, OsFout> lees(uint64_t pos, uint8_t* buf, size_t n) {
        auto r = platform::lees_vol(handvat(), pos, buf, n);
        if (!r && direct() && r.error().code == EINVAL) {
            rechtstreeks = platform::Bestand();
            platform::vergeet_cache(gebufferd);
            return platform::lees_vol(gebufferd, pos, buf, n);
        }
        return r;
    }
};

}  // namespace

tl::expected<WisVerslag, std::string> wis_restanten(const platform::Bestand& handvat, uint64_t lengte,
                                                    std::optional<char> letter, const std::vector<Vondst>& vondsten,
                                                    uint32_t passen) {
    if (passen == 0) passen = 1;
    auto lees_kopie = platform::dupliceer(handvat);
    if (!lees_kopie) return tl::unexpected(fout_tekst(lees_kopie.error()));
    Bron bron = bron_uit(std::make_shared<PlatformBestand>(std::move(*lees_kopie)), lengte, "");
    bron.letter = letter;
    auto volume = ntfs_open(bron);
    if (!volume) return tl::unexpected("Wissen kan alleen op NTFS: " + volume.error());
    if (!volume->bitmap)
        return tl::unexpected(std::string("Kan niet nagaan welke plekken vrij zijn; wissen gestopt uit voorzorg."));

    const uint64_t cs = volume->clustergrootte;
    // Clusters that may be written: inside the volume, covered by the bitmap, and wholly inside the
    // source (a boot sector that overstates the size never makes an image grow).
    const uint64_t volume_eind = std::min(volume->clusters, product(volume->bitmap->size(), 8).value_or(GEEN_EINDE));
    const Grenzen grenzen{std::min(volume_eind, lengte / cs), volume_eind};

    const uint64_t zaad = nieuw_zaad();
    platform::UitgelijndeBuffer patroon(static_cast<size_t>(cs));
    platform::UitgelijndeBuffer terug(static_cast<size_t>(cs));
    auto schrijf_kopie = platform::dupliceer(handvat);
    if (!schrijf_kopie) return tl::unexpected(fout_tekst(schrijf_kopie.error()));
    Schrijver schrijver{std::move(*schrijf_kopie), {}};
    if (auto direct = platform::heropen_rechtstreeks(schrijver.gebufferd)) schrijver.rechtstreeks = std::move(*direct);

    WisVerslag verslag;
    struct Te_controleren {
        size_t positie;
        std::vector<uint64_t> clusters;
    };
    std::vector<Te_controleren> controle;

    for (size_t i = 0; i < vondsten.size(); ++i) {
        const Vondst& v = vondsten[i];
        auto reeksen = reeksen_van(v, cs);
        if (!reeksen) {
            verslag.overgeslagen.emplace_back(v.naam, reeksen.error());
            continue;
        }
        std::vector<uint64_t> geschreven;
        bool voorbij_bron = false;
        for (auto [begin, eind] : te_lopen(reeksen->paren, grenzen, verslag.bezet_overgeslagen, voorbij_bron)) {
            for (uint64_t c = begin; c < eind; ++c) {
                if (cluster_bezet(*volume, c)) {
                    ++verslag.bezet_overgeslagen;
                    continue;
                }
                for (uint32_t p = 0; p < passen; ++p) {
                    vul_patroon(patroon.span(), p, passen, zaad, c);
                    if (auto s = schrijver.schrijf(c * cs, patroon.span()); !s)
                        return tl::unexpected("Schrijven mislukt: " + fout_tekst(s.error()));
                }
                geschreven.push_back(c);
            }
        }
        if (geschreven.empty() && voorbij_bron)
            verslag.overgeslagen.emplace_back(
                v.naam, "plek ligt voorbij het einde van de kopie of schijf (korter dan het volume); hier niets te wissen");
        else if (geschreven.empty())
            verslag.overgeslagen.emplace_back(v.naam, "plek al in gebruik door een ander bestand (oude inhoud is al weg)");
        else
            controle.push_back({i, std::move(geschreven)});
    }

    if (auto s = platform::spoel(schrijver.handvat()); !s) return tl::unexpected(schrijffout_melding(s.error()));
    if (!schrijver.direct()) platform::vergeet_cache(schrijver.gebufferd);

    for (const auto& item : controle) {
        const Vondst& v = vondsten[item.positie];
        bool gelijk = true;
        for (uint64_t c : item.clusters) {
            vul_patroon(patroon.span(), passen - 1, passen, zaad, c);
            auto n = schrijver.lees(c * cs, terug.data(), terug.size());
            if (!n || *n != terug.size() || std::memcmp(patroon.data(), terug.data(), terug.size()) != 0) {
                gelijk = false;
                break;
            }
        }
        if (!gelijk) {
            verslag.overgeslagen.emplace_back(
                v.naam, "Controle mislukt: de schijf gaf andere gegevens terug. Probeer opnieuw of wis de vrije ruimte.");
            continue;
        }
        verslag.gewist += 1;
        verslag.gecontroleerd += 1;
        verslag.bytes += item.clusters.size() * cs;
        verslag.gewiste_ids.push_back(v.id);
    }
    return verslag;
}

tl::expected<WisVerslag, std::string> wis_in_kopie(const std::string& pad, const std::vector<Vondst>& vondsten,
                                                   uint32_t passen) {
    auto bestand = platform::open_lezen_schrijven(pad);
    if (!bestand) return tl::unexpected(fout_tekst(bestand.error()));
    auto grootte = platform::bestand_grootte(*bestand);
    if (!grootte) return tl::unexpected(fout_tekst(grootte.error()));
    // An image or device that a mounted file system lies on, by whatever road (the image through a
    // loop device or FUSE, a hard link of it, a second loop device over it, a disk whose partition is
    // mounted): the live file system could take the very clusters being wiped. Asked before the lock,
    // so that our own claim of a device is not taken for someone else's.
    if (platform::opslag_in_gebruik(platform::opslag_van(pad))) return tl::unexpected(std::string("in_gebruik"));
    auto slot = platform::vergrendel_volume(pad, *bestand);
    if (!slot) return tl::unexpected(std::string("in_gebruik"));
    return wis_restanten(*bestand, *grootte, std::nullopt, vondsten, passen);
}

tl::expected<WisVerslag, std::string> wis_op_schijf(char letter, const std::vector<Vondst>& vondsten, uint32_t passen) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    auto station = platform::station(letter);
    if (!station || station->apparaat.empty()) return tl::unexpected(toegang_melding(platform::fout_van_code(ENOENT)));
    auto bestand = platform::open_lezen_schrijven(station->apparaat);
    if (!bestand) return tl::unexpected(toegang_melding(bestand.error()));
    if (platform::opslag_in_gebruik(platform::opslag_van(station->apparaat))) return tl::unexpected(std::string("in_gebruik"));
    auto slot = platform::vergrendel_volume(station->apparaat, *bestand);
    if (!slot) return tl::unexpected(std::string("in_gebruik"));
    auto lengte = platform::apparaat_lengte(*bestand);
    if (!lengte || *lengte == 0) return tl::unexpected(std::string("grootte onbekend"));
    // On the way out the lock goes first, then the handle: FSCTL_UNLOCK_VOLUME, then CloseHandle.
    return wis_restanten(*bestand, *lengte, letter, vondsten, passen);
}

}  // namespace kern
