// Records what the desktop program's backend really sends and answers, so that the page tests' fake
// replays the real shapes instead of made-up ones:
//   scans.json    real scans of fixture images through the dispatcher: every event in order, and
//                 the answers to the commands the page tests asked during them;
//   lijsten.json  the answers of the result commands over the page tests' own sample lists, put
//                 into the real result list, for exactly the requests the tests made.
// The requests come from vragen.json, which the page tests write when they run with
// NORVI_UI_VERZAMEL set. tests/ui/neem_op.sh runs both in turn until nothing new is asked.
//
//   ui_opname <fixture folder> <tests/ui/opname>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "desktop_hulp.hpp"
#include "hulp/hulp.hpp"
#include "kern/mod.hpp"
#include "voorbeeld.hpp"

using json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

json lees_json(const fs::path& pad) {
    std::ifstream in(pad);
    if (!in) return json::object();
    return json::parse(in);
}

void schrijf_json(const fs::path& pad, const json& inhoud) {
    std::ofstream uit(pad);
    uit << inhoud.dump(1) << "\n";
}

// One request of the page as the fake keys it: the command's name, a blank, its arguments in JSON.
json beantwoord(proef::Programma& p, const std::string& vraag) {
    auto spatie = vraag.find(' ');
    std::string naam = vraag.substr(0, spatie);
    std::string args = spatie == std::string::npos ? "{}" : vraag.substr(spatie + 1);
    auto uitslag = p.roep(naam, args);
    if (!uitslag) return json{{"fout", uitslag.error()}};
    return json{{"ok", *uitslag}};
}

json antwoorden(proef::Programma& p, const json& vragen) {
    json uit = json::object();
    for (const auto& v : vragen) uit[v.get<std::string>()] = beantwoord(p, v.get<std::string>());
    return uit;
}

std::vector<std::pair<std::string, json>> wacht_op_einde(proef::NepVenster& venster) {
    for (int i = 0; i < 12000; ++i) {
        {
            std::lock_guard s(venster.slot);
            if (!venster.gebeurtenissen.empty() && venster.gebeurtenissen.back().first == "scan_klaar")
                return venster.gebeurtenissen;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    throw std::runtime_error("de scan eindigde niet");
}

json scan(const fs::path& kopie, bool diep, const json& vragen) {
    proef::Programma p;
    json vraag{{"soort", "kopie"}, {"pad", kopie.string()}, {"diep", diep}, {"alleen_vrij", false}};
    auto gestart = p.roep("start_scan", json{{"vraag", vraag}}.dump());
    if (!gestart) throw std::runtime_error(gestart.error());
    json gebeurtenissen = json::array();
    for (auto& [naam, payload] : wacht_op_einde(*p.venster)) gebeurtenissen.push_back(json::array({naam, payload}));
    vraag["pad"] = kopie.filename().string();
    return json{{"vraag", vraag}, {"gebeurtenissen", gebeurtenissen}, {"antwoorden", antwoorden(p, vragen)}};
}

// An NTFS volume whose file table cannot be read: the first record of a real volume loses its
// signature. No tool writes such a volume.
fs::path kapotte_kopie(const fs::path& heel, const fs::path& map) {
    fs::path kapot = map / "ntfs-kapot.img";
    fs::copy_file(heel, kapot, fs::copy_options::overwrite_existing);
    std::fstream f(kapot, std::ios::in | std::ios::out | std::ios::binary);
    unsigned char boot[512];
    f.read(reinterpret_cast<char*>(boot), sizeof boot);
    uint64_t sector = boot[0x0B] | (boot[0x0C] << 8);
    uint64_t cluster = sector * boot[0x0D];
    uint64_t mft = 0;
    std::memcpy(&mft, boot + 0x30, 8);
    f.seekp(static_cast<std::streamoff>(mft * cluster));
    f.write("\0\0\0\0", 4);
    return kapot;
}

kern::Vondst vondst_uit(const json& j) {
    kern::Vondst v;
    v.id = j.at("id").get<uint32_t>();
    v.naam = j.at("naam").get<std::string>();
    v.map = j.at("map").get<std::string>();
    v.ext = j.at("ext").get<std::string>();
    v.opm = j.value("opm", "");
    v.grootte = j.at("grootte").get<uint64_t>();
    v.gewijzigd = j.at("gewijzigd").get<int64_t>();
    v.intact = j.at("intact").get<uint8_t>();
    v.staat = kern::staat_uit_woord(j.at("staat").get<std::string>()).value();
    v.herkomst = kern::herkomst_uit_woord(j.at("herkomst").get<std::string>()).value();
    v.soort = kern::soort_uit_woord(j.at("soort").get<std::string>()).value();
    v.inhoud = kern::Melding{"voorbeeldlijst"};
    return v;
}

json lijst(const json& opgave) {
    proef::Programma p;
    std::vector<kern::Vondst> vondsten;
    for (const auto& j : opgave.at("vondsten")) vondsten.push_back(vondst_uit(j));
    p.omgeving.toestand->vondsten.zet(std::move(vondsten));
    return antwoorden(p, opgave.at("vragen"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "gebruik: ui_opname <fixtures> <tests/ui/opname>\n";
        return 2;
    }
    const fs::path fixtures = argv[1], opname = argv[2];
    json vragen = lees_json(opname / "vragen.json");
    auto gevraagd = [&](const char* soort, const std::string& naam) {
        return vragen.contains(soort) && vragen[soort].contains(naam) ? vragen[soort][naam] : json::array();
    };
    try {
        hulp::TijdelijkeMap werk;
        json scans{{"vervangen", norvi::VERVANGEN}};
        scans["scans"]["ntfs"] = scan(fixtures / "ntfs-gewist.img", true, gevraagd("scans", "ntfs"));
        scans["scans"]["diep"] = scan(fixtures / "geplant.img", true, gevraagd("scans", "diep"));
        scans["scans"]["kapot"] = scan(kapotte_kopie(fixtures / "ntfs-klein.img", werk.pad), true, gevraagd("scans", "kapot"));
        schrijf_json(opname / "scans.json", scans);

        json lijsten = json::object();
        if (vragen.contains("lijsten"))
            for (const auto& [sleutel, opgave] : vragen["lijsten"].items()) lijsten[sleutel] = lijst(opgave);
        schrijf_json(opname / "lijsten.json", lijsten);
    } catch (const std::exception& e) {
        std::cerr << "ui_opname: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
