// A whole volume from arbitrary bytes: open, quick scan, and a bounded restore of what it finds. Run
// lists with huge counts, bitmaps that claim a gigabyte, folders that are their own parent and
// records whose lengths lie must end in bounded time and memory.
#include <atomic>
#include <cstdint>
#include <vector>

#include "kern/herstel.hpp"
#include "kern/ntfs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    auto bron = kern::bron_uit(std::make_shared<kern::GeheugenBestand>(std::move(bytes)), size, "fuzz");
    auto volume = kern::ntfs_open(bron);
    if (!volume) return 0;
    std::atomic<bool> stop{false};
    auto vondsten = kern::snelle_scan(*volume, bron, true, stop, [](kern::Voortgang, std::vector<kern::Vondst>) {});
    uint64_t totaal = 0;
    auto put = [&totaal](std::span<const uint8_t> stuk) -> tl::expected<void, kern::OsFout> {
        totaal += stuk.size();
        return {};
    };
    for (const auto& v : vondsten) (void)kern::herstel_inhoud(bron, v, 65536, put);
    return 0;
}
