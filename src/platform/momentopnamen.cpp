/*
 * Finds earlier states of data along two separate ways. For local drives it walks from the
 * stations through their volume names and .snapshots folders to the date in each info.xml, and
 * leaves out whatever fails a step. For a share it sends one ioctl to the cifs client and returns
 * the answer undecoded.
 */
#include "platform/momentopnamen.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/koppelpunt.hpp"
#include "platform/mappen.hpp"
#include "platform/opslag.hpp"
#include "platform/schijfkaart.hpp"
#include "platform/tijd.hpp"

namespace platform {

namespace {

// The cifs client's ioctl (fs/smb/client/cifs_ioctl.h): the header of the answer array.
struct SmbMomentopnameKop {
    // Three 32-bit fields, 12 bytes without padding. This size is part of the ioctl number below,
    // so another field would change the request itself.
    uint32_t aantal;
    uint32_t aantal_teruggegeven;
    uint32_t array_grootte;
};
constexpr unsigned long CIFS_ENUMERATE_SNAPSHOTS = _IOR(0xCF, 6, SmbMomentopnameKop);
constexpr size_t SMB_ANTWOORD = 256 * 1024;

}  // namespace

std::optional<int64_t> snapper_tijd(const std::string& info_xml) {
    auto begin = info_xml.find("<date>");
    if (begin == std::string::npos) return std::nullopt;
    begin += 6;
    auto eind = info_xml.find("</date>", begin);
    if (eind == std::string::npos) return std::nullopt;
    const std::string tekst = info_xml.substr(begin, eind - begin);
    int jaar = 0;
    unsigned maand = 0, dag = 0, uur = 0, minuut = 0, seconde = 0;
    char rest = 0;
    // Exactly six conversions must succeed. The closing %c catches trailing text: "2024-05-01
    // 10:00:00Z" gives seven and is refused, a date without a time gives three.
    if (std::sscanf(tekst.c_str(), "%d-%u-%u %u:%u:%u%c", &jaar, &maand, &dag, &uur, &minuut, &seconde, &rest) != 6)
        return std::nullopt;
    if (maand < 1 || maand > 12 || dag < 1 || dag > 31 || uur > 23 || minuut > 59 || seconde > 60) return std::nullopt;
    // With day number 1 and the time 01:00:05 this is 86400 + 3600 + 0 + 5 = 90005.
    return dagen_sinds_1970(jaar, maand, dag) * 86400 + uur * 3600 + minuut * 60 + seconde;
}

std::string schaduwkopie_regels() {
    std::string uit;
    for (const auto& station : stations()) {
        if (station.wortel.empty()) continue;
        auto volume = volume_naam(station);
        if (!volume) continue;
        // The root "/" already ends in a separator and gives "/.snapshots"; "/mnt/data" gets one
        // added.
        const std::string opnamen = station.wortel + (station.wortel.back() == '/' ? "" : "/") + ".snapshots";
        auto items = lijst_items(opnamen);
        if (!items) continue;
        for (const auto& item : *items) {
            if (!item.is_map) continue;
            const std::string map = opnamen + "/" + item.naam;
            // A numbered folder counts only when its snapshot is a real folder; a link by that
            // name is passed over.
            if (!is_echte_map(map + "/snapshot")) continue;
            std::ifstream info(map + "/info.xml");
            if (!info) continue;
            std::stringstream inhoud;
            inhoud << info.rdbuf();
            auto tijd = snapper_tijd(inhoud.str());
            // A date that cannot be parsed costs only the third field, while an info.xml that
            // cannot be opened costs the whole line.
            uit += *volume + "|" + map + "/snapshot|" + (tijd ? std::to_string(*tijd) : std::string()) + "\n";
        }
    }
    return uit;
}

std::optional<std::vector<uint8_t>> smb_momentopnamen_vraag(const std::string& map) {
    auto koppeling = koppeling_van(map);
    // Ioctl numbers have meaning only to the driver that defines them, so the request goes to no
    // other file system.
    if (!koppeling || (koppeling->fstype != "cifs" && koppeling->fstype != "smb3")) return std::nullopt;
    int fd = ::open(map.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::vector<uint8_t> antwoord(SMB_ANTWOORD, 0);
    // Tells the client how much room follows the header: 262144 - 12 = 262132 bytes.
    SmbMomentopnameKop kop{0, 0, static_cast<uint32_t>(SMB_ANTWOORD - sizeof(SmbMomentopnameKop))};
    std::memcpy(antwoord.data(), &kop, sizeof kop);
    int rc = ::ioctl(fd, CIFS_ENUMERATE_SNAPSHOTS, antwoord.data());
    ::close(fd);
    if (rc != 0) return std::nullopt;
    // The vector keeps its full 262144 bytes whatever the length of the answer, so a reader has to
    // go by the counts in the header.
    return antwoord;
}

}  // namespace platform
