#include "platform/schijfkaart.hpp"
#include "platform/koppelpunt.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace platform {
namespace fs = std::filesystem;

namespace {

std::optional<std::string> kaartmap() {
    const char* waarde = std::getenv("NORVI_SCHIJVEN");
    if (waarde == nullptr || *waarde == '\0') return std::nullopt;
    return std::string(waarde);
}

std::vector<Station> uit_mounttabel() {
    std::vector<Station> uit;
    std::set<std::string> gezien;
    std::vector<Station> overige;
    std::optional<Station> wortel;
    for (const auto& k : koppeltabel()) {
        bool blok = k.bron.rfind("/dev/", 0) == 0;
        if (!blok && !is_netwerk_fs(k.fstype)) continue;
        if (k.punt == "/") {
            wortel = Station{'C', "/", k.bron, k.fstype};
            continue;
        }
        if (!gezien.insert(k.punt).second) continue;
        overige.push_back(Station{0, k.punt, blok ? k.bron : std::string(), k.fstype});
    }
    if (wortel) uit.push_back(*wortel);
    char letter = 'D';
    for (auto& s : overige) {
        if (letter > 'Z') break;
        s.letter = letter++;
        uit.push_back(s);
    }
    return uit;
}

std::vector<Station> uit_kaartmap(const std::string& map) {
    std::vector<Station> uit;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        char klein = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
        fs::path wortel = fs::path(map) / (std::string(1, klein) + ":");
        fs::path apparaat = fs::path(map) / (std::string(1, klein) + "::");
        std::error_code fout;
        bool heeft_wortel = fs::is_symlink(fs::symlink_status(wortel, fout)) || fs::exists(wortel, fout);
        bool heeft_apparaat = fs::is_symlink(fs::symlink_status(apparaat, fout)) || fs::exists(apparaat, fout);
        if (!heeft_wortel && !heeft_apparaat) continue;
        Station s;
        s.letter = letter;
        if (heeft_wortel) {
            auto doel = fs::canonical(wortel, fout);
            s.wortel = fout ? wortel.string() : doel.string();
        }
        if (heeft_apparaat) {
            auto doel = fs::canonical(apparaat, fout);
            s.apparaat = fout ? apparaat.string() : doel.string();
        }
        uit.push_back(std::move(s));
    }
    return uit;
}

std::vector<std::string> sysblok_schijven() {
    std::vector<std::string> namen;
    std::error_code fout;
    for (const auto& item : fs::directory_iterator("/sys/block", fout)) {
        std::string naam = item.path().filename().string();
        std::ifstream grootte(item.path() / "size");
        uint64_t sectoren = 0;
        if (!(grootte >> sectoren) || sectoren == 0) continue;
        namen.push_back(naam);
    }
    std::sort(namen.begin(), namen.end());
    return namen;
}

}  // namespace

std::vector<Station> stations() {
    if (auto map = kaartmap()) return uit_kaartmap(*map);
    return uit_mounttabel();
}

std::optional<Station> station(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter)) || static_cast<unsigned char>(letter) > 127) return std::nullopt;
    char groot = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (auto& s : stations()) {
        if (s.letter == groot) return s;
    }
    return std::nullopt;
}

std::optional<std::string> fysieke_schijf(uint32_t nummer) {
    if (auto map = kaartmap()) {
        fs::path pad = fs::path(*map) / ("PhysicalDrive" + std::to_string(nummer));
        std::error_code fout;
        if (!fs::exists(pad, fout)) return std::nullopt;
        auto doel = fs::canonical(pad, fout);
        return fout ? pad.string() : doel.string();
    }
    auto namen = sysblok_schijven();
    if (nummer >= namen.size()) return std::nullopt;
    return "/dev/" + namen[nummer];
}

std::vector<std::pair<uint32_t, std::string>> fysieke_schijven(uint32_t tot) {
    std::vector<std::pair<uint32_t, std::string>> uit;
    for (uint32_t n = 0; n < tot; ++n) {
        if (auto pad = fysieke_schijf(n)) uit.emplace_back(n, *pad);
    }
    return uit;
}

}  // namespace platform
