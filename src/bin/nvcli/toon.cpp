// The form "toon": a preview of one picture file, written to a file.
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kern/beeld.hpp"
#include "kern/bytes.hpp"
#include "platform/bestand.hpp"
#include "kern/mod.hpp"
#include "platform/uitvoer.hpp"
#include "vormen.hpp"

namespace nvcli {

int toon_vorm(const Argumenten& args) {
    const std::string& invoer = args[2];
    const std::string& uitvoer = args[3];
    auto bestand = platform::open_om_te_lezen(invoer);
    if (!bestand) fataal(platform::fout_tekst(bestand.error()));
    auto grootte = platform::bestand_grootte(*bestand);
    if (!grootte) fataal(platform::fout_tekst(grootte.error()));
    // The decoders take no input of 4 GiB or more; such a file is not read at all.
    if (*grootte >= kern::GROOTSTE_BEELD_INVOER) {
        fmt::print("niet: {}\n", "Dit bestand is te groot voor een voorbeeld (4 GiB of meer).");
        return 0;
    }
    // A file is mapped, not copied in: a decoder that looks at the header only, or gives up on it,
    // reads no more of a huge file than that. What cannot be mapped (an empty file, a device) is read.
    std::vector<uint8_t> gelezen_data;
    auto kaart = platform::breng_in_kaart(*bestand, *grootte);
    if (!kaart) {
        gelezen_data.resize(static_cast<size_t>(*grootte));
        auto gelezen = platform::lees_vol(*bestand, 0, gelezen_data.data(), gelezen_data.size());
        if (!gelezen) fataal(platform::fout_tekst(gelezen.error()));
        gelezen_data.resize(*gelezen);
    }
    const kern::Bytes data = kaart ? kaart->bytes() : kern::Bytes(gelezen_data);

    auto beeld = kern::voorbeeld_beeld(kern::extensie_van(invoer), data);
    if (!beeld) {
        fmt::print("niet: {}\n", beeld.error());
        return 0;
    }
    if (auto geschreven = platform::schrijf_geheel(uitvoer, beeld->beeld); !geschreven)
        fataal(platform::fout_tekst(geschreven.error()));
    fmt::print("{} {} bytes\n", beeld->mime, beeld->beeld.size());
    return 0;
}

}  // namespace nvcli
