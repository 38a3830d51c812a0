#pragma once
// The engine's shared vocabulary: one found file (Vondst), where its data lies (Inhoud), its state,
// origin and category; one progress report of a scan (Voortgang) and the callback that takes it.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "kern/stuklijst.hpp"

namespace kern {

enum class Staat : uint8_t { Goed = 0, Deels = 1, Overschreven = 2, Onbekend = 3 };
enum class Herkomst : uint8_t { Snel = 0, Diep = 1, Prullenbak = 2, Versie = 3, Bestaand = 4 };
enum class Soort : uint8_t { Foto = 0, Document = 1, Video = 2, Muziek = 3, Archief = 4, Ontwerp = 5, Overig = 6 };

// The variants of Inhoud.
struct InTabel {
    std::vector<uint8_t> bytes;
};
struct Stukken {
    StukLijst stukken;
    uint64_t clustergrootte = 0;
    uint64_t grootte = 0;  // bytes to restore
    uint64_t geldig = 0;   // initialised size: from here up to grootte the file reads as zeros
};
struct Reeks {
    uint64_t begin = 0;  // byte offset on the source
    uint64_t lengte = 0;
};
struct Pad {
    std::string pad;  // a file or folder readable through the file system
};
struct Melding {
    std::string tekst;  // nothing to restore; restoring fails with this text
};
using Inhoud = std::variant<InTabel, Stukken, Reeks, Pad, Melding>;

struct Vondst {
    std::optional<uint64_t> plek;  // offset in the scanned window of the first cluster or the signature
    std::string naam;
    std::string map;  // display folder; "\a\b" for scans, other forms for bins and copies
    std::string ext;  // lower-case ASCII, at most 8 bytes
    std::string opm;  // Dutch note, empty when there is nothing to say
    Inhoud inhoud = Melding{};
    uint64_t grootte = 0;
    int64_t gewijzigd = 0;  // seconds since 1970-01-01 UTC, 0 when unknown
    uint32_t id = 0;
    Staat staat = Staat::Onbekend;
    Herkomst herkomst = Herkomst::Snel;
    Soort soort = Soort::Overig;
    uint8_t intact = 0;  // percent of the clusters still free
};

struct Voortgang {
    std::string fase;
    uint32_t promille = 0;
    uint32_t gevonden = 0;
    std::string tekst;
};

// Receives every report with the records found since the previous call and takes both over.
using ScanMelder = std::function<void(Voortgang, std::vector<Vondst>)>;

// Appends a reported batch to a result list. The quick scan hands over all its results in one batch:
// that is taken whole, not moved into a second array.
void voeg_partij_toe(std::vector<Vondst>& lijst, std::vector<Vondst>&& partij);

// The JSON words of the enumerations ("goed", "snel", "foto") and their variant names ("Goed", ...).
std::string_view woord(Staat staat);
std::string_view woord(Herkomst herkomst);
std::string_view woord(Soort soort);
std::string_view naam_van(Staat staat);
std::string_view naam_van(Herkomst herkomst);
std::optional<Staat> staat_uit_woord(std::string_view woord);
std::optional<Herkomst> herkomst_uit_woord(std::string_view woord);
std::optional<Soort> soort_uit_woord(std::string_view woord);

// The extension of a file name: the text after its last "." when that dot is not the first
// character and 1 to 8 bytes follow it, A-Z made lower case; otherwise empty.
std::string extensie_van(std::string_view naam);

// The category of an extension (exact, case-sensitive).
Soort soort_van(std::string_view ext);

// Whether a file's first bytes fit its extension: 1 fits, 0 does not (or too short), 2 not tested.
uint8_t begin_past_bij_soort(std::string_view ext, std::span<const uint8_t> kop);

// A full, independent copy.
Vondst kloon_vondst(const Vondst& vondst);

}  // namespace kern
