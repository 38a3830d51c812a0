// The free-space wipe: fill the drive with filler files through the file system, overwrite them with
// the further passes, read them back, and remove them again on every way out.
#include <algorithm>
#include <chrono>
#include <cstring>

#include <fmt/format.h>

#include "kern/veilig.hpp"
#include "kern/wis.hpp"
#include "platform/kenmerken.hpp"
#include "platform/map.hpp"
#include "platform/omgeving.hpp"
#include "platform/schijfkaart.hpp"
#include "platform/schrijfmap.hpp"
#include "platform/schrijven.hpp"

namespace kern {

namespace {

constexpr const char* EDITIE = "NorviSalv";
constexpr uint64_t VULBESTAND_MAX = 1073741823;  // a filler file holding more is full (1 GiB)
constexpr size_t MIB = 1048576;
constexpr size_t KLEIN_GROOTTE = 700;
// Room left for each small file: a cluster, should the file system not keep it inside its record.
constexpr uint64_t KLEIN_RUIMTE = 4096;

using Klok = std::chrono::steady_clock;

std::string groot_naam(uint64_t n) { return fmt::format("{:06}.bin", n); }
std::string klein_naam(uint32_t k) { return fmt::format("k{:05}.bin", k); }

// Our filler names: six or more digits and ".bin", or "k", five or more digits and ".bin".
bool is_vulnaam(const std::string& naam) {
    if (naam.size() < 5 || naam.compare(naam.size() - 4, 4, ".bin") != 0) return false;
    std::string kern = naam.substr(0, naam.size() - 4);
    size_t min_cijfers = 6;
    if (!kern.empty() && kern[0] == 'k') {
        kern.erase(0, 1);
        min_cijfers = 5;
    }
    return kern.size() >= min_cijfers &&
           std::all_of(kern.begin(), kern.end(), [](char c) { return c >= '0' && c <= '9'; });
}

struct Vulbestand {
    std::string naam;
    uint64_t grootte = 0;
};

// One run in its folder; the caller cleans the folder up whatever this returns.
class Wisser {
public:
    Wisser(platform::Bestand map, std::string pad, uint32_t passen, std::optional<uint64_t> limiet,
           const std::atomic<bool>& stop, const VrijMelder& melder, uint32_t klein_max)
        : map_(std::move(map)), pad_(std::move(pad)), passen_(passen), limiet_(limiet), stop_(stop), melder_(melder),
          klein_max_(klein_max) {}

    tl::expected<VrijVerslag, std::string> voer_uit() {
        zaad_ = nieuw_zaad();
        if (auto ruimte = platform::ruimte_van(pad_)) {
            totaal_ = ruimte->beschikbaar;
            // Past the free space of the start the file system must be compressing the zeros: the fill
            // would never end on its own.
            plafond_ = std::max(ruimte->beschikbaar, ruimte->vrij);
        }
        buffer_.assign(MIB, 0);
        laatste_melding_ = Klok::now();

        // The small files are made while the drive still has room, before the fill takes the last of
        // it: a file system may need a cluster for the folder's index or for a file it will not keep
        // inside its record (ntfs-3g), and on a full drive it then refuses every new file, leaving
        // the records of deleted small files as they were.
        uint64_t ruimte_voor_klein = static_cast<uint64_t>(klein_max_) * KLEIN_RUIMTE + MIB;
        klein_vanaf_ = totaal_ > ruimte_voor_klein ? totaal_ - ruimte_voor_klein : 0;
        auto vul = vullen();
        if (!vul) return tl::unexpected(vul.error());
        if (!*vul) return gestopt();
        if (!klein_gedaan_) kleine_bestanden();
        if (stop_.load()) return gestopt();
        for (uint32_t p = 1; p < passen_; ++p) {
            auto pas = overschrijf_pas(p);
            if (!pas) return tl::unexpected(pas.error());
            if (!*pas) return gestopt();
        }
        bool gecontroleerd = true;
        uint64_t gelezen = 0;
        for (size_t f = 0; f < lijst_.size(); ++f) {
            if (stop_.load()) return gestopt();
            meld({passen_, passen_, "controleren", gelezen, gevuld_});
            auto rechtstreeks = controleer(pad_ + "/" + lijst_[f].naam, lijst_[f].grootte, passen_, zaad_ ^ f);
            if (!rechtstreeks) return tl::unexpected(vrije_ruimte_melding(rechtstreeks.error()));
            gecontroleerd = gecontroleerd && *rechtstreeks;
            gelezen += lijst_[f].grootte;
        }
        return VrijVerslag{gevuld_, static_cast<uint32_t>(lijst_.size()), klein_, passen_, gecontroleerd, false};
    }

private:
    void meld(VrijVoortgang v) {
        if (melder_) melder_(std::move(v));
    }

    // The fill and the passes report at most once per more than 300 whole milliseconds.
    bool tijd_voor_melding() {
        auto nu = Klok::now();
        if (std::chrono::duration_cast<std::chrono::milliseconds>(nu - laatste_melding_).count() <= 300) return false;
        laatste_melding_ = nu;
        return true;
    }

    // A fill that its limit ends before the drive is full leaves room for the small files after it.
    bool limiet_bereikt_voor_klein() const { return limiet_ && *limiet_ <= klein_vanaf_; }

    VrijVerslag gestopt() const { return VrijVerslag{0, 0, klein_, passen_, false, true}; }

    // True when the fill finished, false when it was stopped.
    tl::expected<bool, std::string> vullen() {
        for (uint64_t n = 0;; ++n) {
            if (stop_.load()) return false;
            auto bestand = platform::maak_nieuw_in(map_, groot_naam(n));
            if (!bestand) return tl::unexpected(fout_tekst(bestand.error()));
            uint64_t in_bestand = 0;
            bool klaar = false;
            for (;;) {
                if (in_bestand > VULBESTAND_MAX) break;
                if ((limiet_ && gevuld_ >= *limiet_) || (plafond_ && gevuld_ > *plafond_)) {
                    klaar = true;
                    break;
                }
                if (!klein_gedaan_ && gevuld_ >= klein_vanaf_ && !limiet_bereikt_voor_klein()) {
                    kleine_bestanden();
                    if (stop_.load()) return false;
                }
                std::fill(buffer_.begin(), buffer_.end(), uint8_t{0});
                auto n_geschreven = platform::schrijf_eenmaal(*bestand, buffer_);
                if (!n_geschreven) {
                    if (platform::soort_van_fout(n_geschreven.error()) == platform::FoutSoort::Vol) {
                        klaar = true;
                        break;
                    }
                    return tl::unexpected("Schrijven mislukt: " + fout_tekst(n_geschreven.error()));
                }
                in_bestand += *n_geschreven;
                gevuld_ += *n_geschreven;
                if (*n_geschreven < MIB) {
                    klaar = true;
                    break;
                }
                if (tijd_voor_melding()) {
                    meld({1, passen_, "vullen", gevuld_, totaal_});
                    if (stop_.load()) break;
                }
            }
            (void)platform::spoel(*bestand);
            *bestand = platform::Bestand();
            if (in_bestand == 0) (void)platform::verwijder_in(map_, groot_naam(n));
            else lijst_.push_back({groot_naam(n), in_bestand});
            if (klaar) return true;
        }
    }

    // Small files take the free records of an NTFS file table, where the remnants of small files live.
    void kleine_bestanden() {
        klein_gedaan_ = true;
        std::vector<uint8_t> inhoud(KLEIN_GROOTTE, 0xA5);
        for (uint32_t k = 0; k < klein_max_ && !stop_.load(); ++k) {
            auto bestand = platform::maak_of_leeg_in(map_, klein_naam(k));
            bool gelukt = bestand && platform::schrijf_vol(*bestand, 0, inhoud).has_value();
            if (!gelukt) {
                if (bestand) {
                    *bestand = platform::Bestand();
                    (void)platform::verwijder_in(map_, klein_naam(k));
                }
                return;
            }
            ++klein_;
        }
    }

    // Pass p over every filler file; false when stopped.
    tl::expected<bool, std::string> overschrijf_pas(uint32_t p) {
        uint64_t in_pas = 0;
        for (size_t f = 0; f < lijst_.size(); ++f) {
            auto bestand = platform::open_schrijven_in(map_, lijst_[f].naam);
            if (!bestand) return tl::unexpected(fout_tekst(bestand.error()));
            uint64_t geschreven = 0;
            for (uint64_t stuk = 0; geschreven < lijst_[f].grootte; ++stuk) {
                size_t c = static_cast<size_t>(std::min<uint64_t>(lijst_[f].grootte - geschreven, MIB));
                std::span<uint8_t> deel(buffer_.data(), c);
                vul_patroon(deel, p, passen_, zaad_ ^ f, stuk);
                if (auto s = platform::schrijf_vol(*bestand, geschreven, deel); !s)
                    return tl::unexpected("Schrijven mislukt: " + fout_tekst(s.error()));
                geschreven += c;
                in_pas += c;
                if (tijd_voor_melding()) {
                    meld({p + 1, passen_, "overschrijven", in_pas, gevuld_});
                    if (stop_.load()) return false;
                }
            }
            if (auto s = platform::spoel(*bestand); !s) return tl::unexpected(schrijffout_melding(s.error()));
        }
        return true;
    }

    platform::Bestand map_;
    std::string pad_;
    uint32_t passen_;
    std::optional<uint64_t> limiet_;
    const std::atomic<bool>& stop_;
    const VrijMelder& melder_;
    uint32_t klein_max_;

    uint64_t zaad_ = 0;
    uint64_t totaal_ = 0;
    std::optional<uint64_t> plafond_;
    std::vector<uint8_t> buffer_;
    Klok::time_point laatste_melding_;
    std::vector<Vulbestand> lijst_;
    uint64_t gevuld_ = 0;
    uint32_t klein_ = 0;
    uint64_t klein_vanaf_ = 0;
    bool klein_gedaan_ = false;
};

// Makes the filler folder and opens it as ours: a real folder, never a link.
std::optional<platform::Bestand> maak_vulmap(const std::string& pad, bool met_ouders) {
    ruim_vulmap_op(pad);
    auto gemaakt = met_ouders ? platform::maak_mappen(pad) : platform::maak_map(pad);
    if (!gemaakt) return std::nullopt;
    auto map = platform::open_map(pad);
    if (!map) return std::nullopt;
    return std::move(*map);
}

// What holds the filler folder's name when the clean-up of an earlier run could not clear it: a
// link, or a folder with things in it that are not our fillers. Neither is followed nor removed.
std::optional<std::string> in_de_weg(const std::string& pad) {
    switch (platform::soort_van_pad(pad)) {
        case platform::PadSoort::Link: return std::string("een link");
        case platform::PadSoort::Map: return fmt::format("een map met inhoud die niet van {} is", EDITIE);
        case platform::PadSoort::Bestand: return std::string("een bestand");
        case platform::PadSoort::Anders: return std::string("iets dat geen map is");
        case platform::PadSoort::Ontbreekt: break;
    }
    return std::nullopt;
}

}  // namespace

std::string vrije_ruimte_melding(std::string tekst) { return std::move(tekst) + " (vrije ruimte)"; }

void ruim_vulmap_op(const std::string& pad) {
    if (auto map = platform::open_map(pad)) {
        if (auto namen = platform::namen_in_map(*map)) {
            for (const auto& naam : *namen) {
                // A filler of ours has one name; a second name would lose what is emptied here. Asked
                // again of the file opened, as the name may have been swapped since.
                if (!is_vulnaam(naam) || !platform::is_enig_gewoon_in(*map, naam)) continue;
                if (auto bestand = platform::open_schrijven_in(*map, naam)) {
                    if (platform::aantal_namen(*bestand).value_or(0) != 1) continue;
                    (void)platform::zet_lengte(*bestand, 0);
                }
                (void)platform::verwijder_in(*map, naam);
            }
        }
    }
    (void)platform::verwijder_map(pad);
}

tl::expected<VrijVerslag, std::string> vrije_ruimte_wissen(char letter, uint32_t passen, std::optional<uint64_t> limiet,
                                                          const std::atomic<bool>& stop, const VrijMelder& melder,
                                                          uint32_t klein_max) {
    passen = std::clamp<uint32_t>(passen, 1, 7);
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    auto station = platform::station(letter);
    if (!station || station->wortel.empty() || !platform::lees_kenmerken(station->wortel, true))
        return tl::unexpected(std::string("Schijf niet gevonden."));
    const std::string& wortel = station->wortel;

    std::string pad = (wortel.back() == '/' ? wortel : wortel + "/") + VULMAP_NAAM;
    auto map = maak_vulmap(pad, false);
    if (!map) {
        // The root refuses us: the local application-data folder, when it lies on the same drive.
        auto appdata = platform::lokale_appdata();
        auto hier = platform::volume_van(wortel);
        if (appdata && hier && platform::volume_van(*appdata) == hier) {
            pad = *appdata + "/" + EDITIE + "/" + VULMAP_NAAM;
            map = maak_vulmap(pad, true);
        }
        if (!map) {
            // Rights are not what is missing when something else holds the folder's name.
            if (auto wat = in_de_weg((wortel.back() == '/' ? wortel : wortel + "/") + VULMAP_NAAM))
                return tl::unexpected(fmt::format(
                    "Op deze schijf staat al {} met de naam {}; {} laat die staan. Haal die zelf weg en probeer opnieuw.",
                    *wat, VULMAP_NAAM, EDITIE));
            return tl::unexpected(fmt::format("Geen schrijfrecht op deze schijf. Start {} als beheerder.", EDITIE));
        }
    }
    platform::zet_niet_comprimeren(map->fd());

    auto uitkomst = Wisser(std::move(*map), pad, passen, limiet, stop, melder, klein_max).voer_uit();
    if (melder) melder(VrijVoortgang{passen, passen, "opruimen", 0, 0});
    ruim_vulmap_op(pad);
    return uitkomst;
}

}  // namespace kern
