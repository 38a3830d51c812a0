#pragma once
// Wiping what is left: the remnants of deleted files on an NTFS volume (cluster by cluster, only where
// the volume bitmap says free) and the free space of a drive (filler files through the file system).
// Also the report that every wipe and destroy run returns.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "kern/mod.hpp"
#include "platform/bestand.hpp"
#include "platform/fout.hpp"

namespace kern {

struct WisVerslag {
    uint32_t gewist = 0;
    uint64_t bytes = 0;
    std::vector<std::pair<std::string, std::string>> overgeslagen;  // (name or path, reason)
    uint64_t bezet_overgeslagen = 0;  // clusters left alone: in use, or outside the volume
    std::vector<uint32_t> gewiste_ids;
    uint32_t gecontroleerd = 0;
    bool operator==(const WisVerslag&) const = default;
};

// Adds `erbij` into `in`: counters summed, lists appended.
void verslag_samenvoegen(WisVerslag& in, WisVerslag erbij);

// "Wegschrijven naar de schijf mislukt: {}"
std::string schrijffout_melding(const platform::OsFout& fout);

// The remnant wipe on the volume of a drive letter, locked for the run ("in_gebruik" when the lock is
// refused).
tl::expected<WisVerslag, std::string> wis_op_schijf(char letter, const std::vector<Vondst>& vondsten, uint32_t passen);

// The remnant wipe inside an image file whose offset 0 is the first byte of an NTFS volume.
tl::expected<WisVerslag, std::string> wis_in_kopie(const std::string& pad, const std::vector<Vondst>& vondsten,
                                                   uint32_t passen);

// The common routine on an open read/write handle; works on duplicates and leaves the handle open.
tl::expected<WisVerslag, std::string> wis_restanten(const platform::Bestand& handvat, uint64_t lengte,
                                                    std::optional<char> letter, const std::vector<Vondst>& vondsten,
                                                    uint32_t passen);

// ---- free-space wipe

struct VrijVoortgang {
    uint32_t pas = 0;
    uint32_t passen = 0;
    std::string fase;  // "vullen", "overschrijven", "controleren", "opruimen"
    uint64_t bytes = 0;
    uint64_t totaal = 0;
    bool operator==(const VrijVoortgang&) const = default;
};

struct VrijVerslag {
    uint64_t bytes = 0;
    uint32_t bestanden = 0;
    uint32_t klein = 0;
    uint32_t passen = 0;
    bool gecontroleerd = false;
    bool gestopt = false;
    bool operator==(const VrijVerslag&) const = default;
};

using VrijMelder = std::function<void(VrijVoortgang)>;

inline constexpr const char* VULMAP_NAAM = "Norvi-vrije-ruimte.tmp";
inline constexpr uint32_t KLEIN_MAX_CONSOLE = 50;
inline constexpr uint32_t KLEIN_MAX_DESKTOP = 20000;

// Fills the free space of the drive with filler files, overwrites them with the further passes, reads
// them back and removes them. `limiet` caps the bytes of the fill; `klein_max` is the program's maximum
// of small 700-byte files.
tl::expected<VrijVerslag, std::string> vrije_ruimte_wissen(char letter, uint32_t passen, std::optional<uint64_t> limiet,
                                                          const std::atomic<bool>& stop, const VrijMelder& melder,
                                                          uint32_t klein_max);

// Empties and removes a filler folder; touches only our own filler files in a real folder.
void ruim_vulmap_op(const std::string& map);

// The text followed by " (vrije ruimte)".
std::string vrije_ruimte_melding(std::string tekst);

}  // namespace kern
