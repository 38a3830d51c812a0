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
#include <vector>

#include <tl/expected.hpp>

#include "kern/bron.hpp"
#include "kern/mod.hpp"
#include "platform/bestand.hpp"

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

// The data of the result, up to limiet bytes, in chunks to put. Messages: "Geen bron", "Dit is een
// map; herstel ze met de knop Herstellen.", an I/O error's text, the result's own Melding, and
// "Schrijven mislukt: {}" when put refuses a chunk. Without gat, holes come to put as zero chunks.
// Bytes that the source cannot deliver (a copy that ends before the file's clusters) come out as
// zeros and are counted in slecht, in 4096-byte pieces, as unreadable pieces are.
tl::expected<HerstelTelling, std::string> herstel_inhoud(const std::optional<Bron>& bron, const Vondst& vondst,
                                                         uint64_t limiet, const HerstelPut& put,
                                                         const HerstelGat& gat = {});

// The buffered output of one restored file: 4 MiB buffered, larger chunks written straight through.
struct Uitvoer {
    platform::Bestand bestand;
    std::unique_ptr<uint8_t[]> buffer;  // 4 MiB, not zero-filled: only what is written into it is used
    size_t grootte = 0;
    size_t gevuld = 0;
    uint64_t gat = 0;      // zeros owed after the buffered bytes, left as a hole
    uint64_t positie = 0;  // bytes of the file already written or skipped
};
// The buffer holds `buffer` bytes (at most 4 MiB); a file known to be smaller needs no more than itself.
Uitvoer nieuwe_uitvoer(platform::Bestand bestand, size_t buffer = 4194304);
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
tl::expected<HerstelTelling, std::string> herstel_naar_map(const std::optional<Bron>& bron, const Vondst& vondst,
                                                           const std::string& doelmap, bool structuur,
                                                           VrijeNamen* namen = nullptr);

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
