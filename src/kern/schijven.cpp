/*
 * Describes the computer's drives by combining several platform queries, each of which may fail
 * without the drive being dropped. The listing takes the type, volume details and space per
 * station, and asks the device itself for its kind only when the drive is not on the network. The
 * two other entry points stand apart: one goes from a letter to a physical disk, the other takes a
 * text out of a device description already read.
 */
#include "kern/schijven.hpp"


#include "kern/bytes.hpp"
#include "kern/tekst.hpp"
#include "platform/mappen.hpp"
#include "platform/omgeving.hpp"
#include "platform/opslag.hpp"
#include "platform/schijfkaart.hpp"

namespace kern {

namespace {

// Text of nothing but white space gives an empty string, since eind never passes begin.
std::string trim(std::string tekst) {
    auto wit = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t begin = 0, eind = tekst.size();
    while (begin < eind && wit(tekst[begin])) ++begin;
    while (eind > begin && wit(tekst[eind - 1])) --eind;
    return tekst.substr(begin, eind - begin);
}

// Kind and bus type from the two storage property queries.
void soort_bepalen(const platform::Station& station, Schijf& schijf, uint32_t& bus) {
    // Stays 0 when the device or its description can't be read; the caller then goes by the
    // station type alone.
    bus = 0;
    auto apparaat = platform::volume_apparaat(station);
    if (!apparaat || !platform::bestaat(*apparaat)) {
        schijf.soort = "?";
        return;
    }
    // An optional answer: true means hdd, false ssd, and no answer matches neither and ends as
    // "?". The bus is tested first, so a USB disk with a seek penalty is still "usb".
    auto straf = platform::zoekstraf(*apparaat);
    if (auto beschrijving = platform::apparaat_beschrijving(*apparaat)) bus = lees_u32_le(*beschrijving, platform::BESCHRIJVING_BUS);
    if (bus == platform::BUS_SD || bus == platform::BUS_MMC) schijf.soort = "sd";
    else if (bus == platform::BUS_USB) schijf.soort = "usb";
    else if (straf == true) schijf.soort = "hdd";
    else if (straf == false) schijf.soort = "ssd";
    else schijf.soort = "?";
}

}  // namespace

std::vector<Schijf> schijven_lijst() {
    using platform::StationType;
    const char systeem = platform::systeem_letter();
    std::vector<Schijf> uit;
    for (const auto& station : platform::stations()) {
        auto type = platform::station_type(station);
        if (type != StationType::Verwisselbaar && type != StationType::Vast && type != StationType::Netwerk) continue;
        Schijf schijf;
        schijf.letter = station.letter;
        if (auto info = platform::volume_informatie(station)) {
            schijf.label = info->label;
            schijf.bestandssysteem = info->bestandssysteem;
        } else {
            schijf.bestandssysteem = "RAW";
        }
        if (auto ruimte = platform::schijfruimte(station.wortel)) {
            schijf.totaal = ruimte->totaal;
            schijf.vrij = ruimte->vrij;
        }
        uint32_t bus = 0;
        if (type == StationType::Netwerk) {
            schijf.soort = "netwerk";
        } else {
            soort_bepalen(station, schijf, bus);
        }
        // The bus counts too, because a USB disk may present itself as a fixed drive.
        schijf.verwisselbaar = bus == platform::BUS_USB || type == StationType::Verwisselbaar;
        schijf.systeem = schijf.letter == systeem;
        uit.push_back(std::move(schijf));
    }
    return uit;
}

std::optional<uint32_t> schijfnummer(char letter) {
    auto station = platform::station(letter);
    if (!station) return std::nullopt;
    auto apparaat = platform::volume_apparaat(*station);
    if (!apparaat) return std::nullopt;
    return platform::schijf_van_volume(*apparaat);
}

std::string model_naam(std::span<const uint8_t> beschrijving, uint32_t offset) {
    constexpr size_t GROOTTE = std::tuple_size_v<platform::Beschrijving>;
    // Offset 0 stands for no text. The other tests keep the start inside both the description
    // given and the fixed size.
    if (offset == 0 || offset >= GROOTTE || offset >= beschrijving.size()) return {};
    const size_t eind = std::min<size_t>(beschrijving.size(), GROOTTE);
    for (size_t i = offset; i < eind; ++i) {
        // Only text closed by a zero byte within the bounds counts; without one the result is
        // empty. With offset 40 and the zero at 45, five bytes are taken, then made valid UTF-8
        // and trimmed.
        if (beschrijving[i] == 0) {
            std::string_view tekst(reinterpret_cast<const char*>(beschrijving.data() + offset), i - offset);
            return trim(geldige_utf8(tekst));
        }
    }
    return {};
}

}  // namespace kern
