#include "start.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

namespace norvi {

using nlohmann::json;

std::vector<std::string> vernietig_argumenten(const std::vector<std::string>& args) {
    std::vector<std::string> paden;
    size_t i = 0;
    while (i < args.size()) {
        if (args[i] == "--vernietig") {
            if (i + 1 >= args.size()) break;
            paden.push_back(args[i + 1]);
            i += 2;
        } else {
            ++i;
        }
    }
    return paden;
}

namespace {

// The value after the first occurrence of woord; null when absent or last.
json waarde_na(const std::vector<std::string>& args, std::string_view woord, bool& gevonden) {
    gevonden = false;
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] == woord) {
            gevonden = true;
            return i + 1 < args.size() ? json(args[i + 1]) : json(nullptr);
        }
    return nullptr;
}

bool bestaand_bestand(const std::string& pad) {
    std::error_code fout;
    auto status = std::filesystem::status(pad, fout);
    return !fout && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

json start_info(const std::vector<std::string>& args, bool beheerder) {
    bool gevonden = false;
    json schijf = waarde_na(args, "--schijf", gevonden);
    json kopie = waarde_na(args, "--kopie", gevonden);
    if (!gevonden && args.size() > 1 && args[1] != "--vernietig" && bestaand_bestand(args[1])) kopie = args[1];
    return json{{"beheerder", beheerder},
                {"soorten", SOORTEN_TEKST},
                {"start_kopie", kopie},
                {"start_schijf", schijf},
                {"start_vernietig", vernietig_argumenten(args)},
                {"versie", VERSIE}};
}

bool zet_titel(Venster& venster) {
    venster.zet_titel(fmt::format("{} {}", PRODUCT, VERSIE));  // a failure is of no consequence
    return true;
}

void tweede_start(Venster& venster, const std::vector<std::string>& args, const std::string& werkmap) {
    auto paden = vernietig_argumenten(args);
    if (!paden.empty()) {
        // The second start ran in a folder of its own: a relative path means a path there. An empty
        // value stays empty rather than becoming that folder itself.
        for (auto& pad : paden) {
            std::filesystem::path p(pad);
            if (!pad.empty() && p.is_relative() && !werkmap.empty()) pad = (std::filesystem::path(werkmap) / p).string();
        }
        stuur_gebeurtenis(venster, "vernietig_paden", json(paden));
    }
    venster.herstel_en_focus();
}

}  // namespace norvi
