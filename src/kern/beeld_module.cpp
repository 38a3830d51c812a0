#include "kern/beeld_module.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "platform/module.hpp"

namespace kern {

namespace {

tl::expected<const NorviBeeldModule*, std::string> open_beeldmodule() {
    auto map = platform::programma_map();
    if (!map) return tl::unexpected(std::string("De beeldmodule is niet te vinden: de map van het programma is onbekend."));
    const std::filesystem::path plekken[] = {*map / BEELDMODULE_BESTAND,
                                             *map / ".." / "lib" / "norvisalv" / BEELDMODULE_BESTAND};
    std::string waarom;
    for (const auto& pad : plekken) {
        std::error_code fout;
        if (!std::filesystem::exists(pad, fout)) continue;
        auto symbool = platform::module_symbool(pad, BEELDMODULE_SYMBOOL);
        if (!symbool) {
            waarom = symbool.error();
            break;
        }
        auto maak = reinterpret_cast<const NorviBeeldModule* (*)()>(*symbool);
        const NorviBeeldModule* tabel = maak();
        if (tabel == nullptr || tabel->versie != BEELDMODULE_VERSIE) {
            waarom = fmt::format("{} hoort bij een andere versie van het programma", pad.string());
            break;
        }
        return tabel;
    }
    if (waarom.empty()) waarom = fmt::format("{} ontbreekt", plekken[0].string());
    return tl::unexpected(fmt::format(
        "Voorbeelden zijn niet beschikbaar: de beeldmodule {} kan niet worden geladen ({}). Scannen en herstellen werken "
        "wel.",
        BEELDMODULE_BESTAND, waarom));
}

std::optional<std::vector<uint8_t>> overnemen(int gelukt, NorviPng png, const NorviBeeldModule& module) {
    if (!gelukt) return std::nullopt;
    std::vector<uint8_t> uit(png.bytes, png.bytes + png.lengte);
    module.vrij(&png);
    return uit;
}

}  // namespace

tl::expected<const NorviBeeldModule*, std::string> beeldmodule() {
    // Once per process: thread-safe, and a missing module is not searched for again.
    static const tl::expected<const NorviBeeldModule*, std::string> module = open_beeldmodule();
    return module;
}

std::optional<std::vector<uint8_t>> module_data_naar_png(Bytes data) {
    auto module = beeldmodule();
    if (!module) return std::nullopt;
    NorviPng png{};
    return overnemen((*module)->data_naar_png(data.data(), data.size(), &png), png, **module);
}

std::optional<std::vector<uint8_t>> module_rgb_naar_png(Bytes pixels, uint32_t breedte, uint32_t hoogte,
                                                        uint32_t doel_breedte, uint32_t doel_hoogte) {
    auto module = beeldmodule();
    if (!module) return std::nullopt;
    NorviPng png{};
    return overnemen((*module)->rgb_naar_png(pixels.data(), pixels.size(), breedte, hoogte, doel_breedte, doel_hoogte, &png),
                     png, **module);
}

}  // namespace kern
