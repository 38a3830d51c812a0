#pragma once
// Restoring a found file: its data read back from wherever it lies (herstel_inhoud) and written into
// a target folder under a safe, free name (herstel_naar_map). Nothing existing is ever replaced and
// nothing is written through a link.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "kern/bron.hpp"
#include "kern/mod.hpp"
#include "platform/bestand.hpp"
#include "platform/schrijven.hpp"

namespace kern {

// What restoring one result achieved.
struct HerstelTelling {
    uint64_t bytes = 0;   // handed to the sink
    uint32_t slecht = 0;  // unreadable 4096-byte pieces that came out as zeros
    bool nul = true;      // every byte handed over was zero (also when there were none)
    std::string pad;      // herstel_naar_map: the file or folder that was written
};

// Takes one chunk (at most 4 MiB); nothing, or the write's error.
using HerstelPut = std::function<tl::expected<void, OsFout>(std::span<const uint8_t>)>;
// Takes a stretch of n zero bytes that the target need not store (a hole: sparse runs, bytes past the
// initialised size, all-zero 4096-byte blocks); nothing, or the error.
using HerstelGat = std::function<tl::expected<void, OsFout>(uint64_t)>;

inline constexpr uint64_t GEEN_LIMIET = UINT64_MAX;

using HerstelUitslag = tl::expected<HerstelTelling, std::string>;

// A page-aligned buffer that a restore keeps from file to file, grown to the largest need and never
// shrunk: the kernel copies into and out of an aligned buffer faster, and a job of thousands of small
// files allocates once instead of once a file.
class Werkbuffer {
public:
    // The first n bytes, zero-filled: what a freshly allocated buffer would hold.
    std::span<uint8_t> nullen(size_t n);
    // The first n bytes, as they are.
    std::span<uint8_t> ruw(size_t n);

private:
    std::optional<platform::UitgelijndeBuffer> buffer_;  // none until the first use
};

// The data of the result, up to limiet bytes, in chunks to put. Messages: "Geen bron", "Dit is een
// map; herstel ze met de knop Herstellen.", an I/O error's text, the result's own Melding, and
// "Schrijven mislukt: {}" when put refuses a chunk. Without gat, holes come to put as zero chunks.
// Bytes that the source cannot deliver (a copy that ends before the file's clusters) come out as
// zeros and are counted in slecht, in 4096-byte pieces, as unreadable pieces are. The reads go
// through werk when given (a buffer of its own otherwise).
HerstelUitslag herstel_inhoud(const std::optional<Bron>& bron, const Vondst& vondst, uint64_t limiet,
                              const HerstelPut& put, const HerstelGat& gat = {}, Werkbuffer* werk = nullptr);

// The buffered output of one restored file: 4 MiB buffered, larger chunks written straight through.
struct Uitvoer {
    platform::Bestand bestand;
    Werkbuffer eigen;              // the buffer, unless one was lent
    std::span<uint8_t> buffer;     // not zero-filled: only what is written into it is used
    size_t grootte = 0;
    size_t gevuld = 0;
    uint64_t gat = 0;      // zeros owed after the buffered bytes, left as a hole
    uint64_t positie = 0;  // bytes of the file already written or skipped
};
// The buffer holds `buffer` bytes (at most 4 MiB); a file known to be smaller needs no more than itself.
Uitvoer nieuwe_uitvoer(platform::Bestand bestand, size_t buffer = 4194304);
// The same with the first `buffer` bytes of a lent buffer, which must outlive the output.
Uitvoer nieuwe_uitvoer(platform::Bestand bestand, size_t buffer, Werkbuffer& geleend);
tl::expected<void, OsFout> schrijf_uitvoer(Uitvoer& uitvoer, std::span<const uint8_t> stuk);
// n zero bytes as a hole: the file is extended over them, not filled.
tl::expected<void, OsFout> gat_in_uitvoer(Uitvoer& uitvoer, uint64_t n);
// Writes what is buffered, extends the file over a hole at its end, and reports the error (the end
// of a successful restore).
tl::expected<void, OsFout> spoel_uitvoer(Uitvoer& uitvoer);
// Writes what is buffered (its error ignored), frees the buffer and closes the file.
void sluit_uitvoer(Uitvoer& uitvoer);

// The next number to try for a name in a target folder, shared by the results of one restore: a job
// that writes thousands of results of one name tries each free name once, instead of counting up
// from 2 again for every result. The names come out as without it. Safe to share between threads.
class VrijeNamen {
public:
    // The first number worth trying for the name in this folder (1: the name itself).
    uint32_t eerste(const std::string& map, const std::string& naam);
    // Number n was taken for the name: the next result of that name starts after it.
    void genomen(const std::string& map, const std::string& naam, uint32_t n);
    // Names tried so far (each existence test or exclusive create counts one).
    uint64_t proeven() const;
    void tel_proef();

private:
    mutable std::mutex slot_;
    std::unordered_map<std::string, uint32_t> volgende_;
    uint64_t proeven_ = 0;
};

// Restores one result below doelmap, with its folders from map when structuur is set. Messages:
// "Kan map niet maken: {}", "Kan bestand niet maken: {}" and those of herstel_inhoud. The results of
// one job share one VrijeNamen; without it every result seeks its free name from the start.
HerstelUitslag herstel_naar_map(const std::optional<Bron>& bron, const Vondst& vondst, const std::string& doelmap,
                                bool structuur, VrijeNamen* namen = nullptr);

// herstel_naar_map in its two halves, so that a job can claim names in result order on one thread and
// write the files on others.

// The folders of one restore: the target and, with structuur, the folders of the results' maps, made
// where missing and the last few kept open, so that the next result of a folder needs no call to reach it.
class Doelmappen {
public:
    Doelmappen(std::string doelmap, bool structuur) : doelmap_(std::move(doelmap)), structuur_(structuur) {}
    struct Map {
        std::shared_ptr<const platform::Bestand> map;
        std::string pad;
        bool bewaard = false;  // reached through a folder kept open from an earlier result
    };
    // The folder of the result; "Kan map niet maken: {}" when it cannot be made or opened.
    tl::expected<Map, std::string> van(const Vondst& vondst);
    // Forgets the folders kept open (one was removed meanwhile): the next result opens them anew.
    void vergeet();

private:
    std::shared_ptr<const platform::Bestand> bewaar(std::string pad, platform::Bestand map);
    std::string doelmap_;
    bool structuur_;
    std::shared_ptr<const platform::Bestand> wortel_;
    std::vector<std::pair<std::string, std::shared_ptr<const platform::Bestand>>> open_;  // oldest first
};

// A result's claimed place: its file created exclusively under its free name, nothing written yet.
struct HerstelPlek {
    platform::Bestand bestand;
    std::string pad;
};

// The first half: the folders, the free name and the exclusive create. A result that the claim
// finishes (a folder copied; a folder or name that cannot be made) comes back as its outcome.
std::variant<HerstelPlek, HerstelUitslag> neem_plek(const Vondst& vondst, Doelmappen& mappen, VrijeNamen* namen);

// The second half: the data written into the claimed file, the time set, the file closed. The buffers
// are reused when given.
HerstelUitslag vul_plek(const std::optional<Bron>& bron, const Vondst& vondst, HerstelPlek plek,
                        Werkbuffer* lezen = nullptr, Werkbuffer* schrijven = nullptr);

// Writers of a restore job at most. Small files are written faster than their names can be claimed
// in order, and then one or two writers are kept busy; large files or a slow source bring in the rest.
inline constexpr unsigned HERSTEL_SCHRIJVERS = 8;

// Restores the results of lijst below doelmap as herstel_naar_map of each in list order, sharing one
// VrijeNamen, would: the same names, bytes, holes, times and messages. The names are claimed in list
// order on the calling thread; the bytes are read and written on `schrijvers` threads. verder(i) is
// asked before result i is begun and klaar(i, uitslag) told of each result in list order, both on the
// calling thread. When verder says no, no later result is begun and the begun ones (those being
// written and a short queue, at most 64 MiB of it) are finished and told. Gives the number told.
size_t herstel_alle(const std::optional<Bron>& bron, std::span<const Vondst> lijst, const std::string& doelmap,
                    bool structuur, unsigned schrijvers, const std::function<bool(size_t)>& verder,
                    const std::function<void(size_t, const HerstelUitslag&)>& klaar);

// Whether restoring into doelmap would write onto the storage being scanned, bron_pad being the image
// copy or the device the scan reads, by whatever road: a link or hard link to the image, a loop device
// over it, a partition of the scanned disk, a file system mounted from any of them. Written there,
// restored files would overwrite the very clusters that hold what is still to be restored.
bool doel_op_bron(const std::string& bron_pad, const std::string& doelmap);

// A name Windows and Linux both take: < > : " / \ | ? * and control characters become "_", trailing
// dots and blanks go, at most 255 bytes of UTF-8 (cut at a character, the extension kept), never empty.
std::string veilige_naam(std::string_view naam);

// The name with a number: "foto.jpg", 2 -> "foto (2).jpg"; ".bashrc" -> ".bashrc (2)".
std::string genummerde_naam(const std::string& naam, uint32_t nummer);

// Copies a folder tree; links are copied as links, never followed. The first error ends the copy.
tl::expected<void, OsFout> kopieer_map(const std::string& van, const std::string& naar);

}  // namespace kern
