// Arguments of the page's calls: any text as the JSON of a call to the commands that read the
// result list or the command line. The first byte picks the command. Each call must answer, with a
// result or the argument error, and its answer must serialise.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "oproep.hpp"
#include "toestand.hpp"
#include "venster.hpp"
#include "verdeler.hpp"

namespace {

struct StilVenster : norvi::Venster {
    void stuur(std::string_view, const nlohmann::json&) override {}
    bool beeindig(int) override { return true; }
    bool zet_titel(const std::string&) override { return true; }
    void herstel_en_focus() override {}
};

norvi::Omgeving& omgeving() {
    static norvi::Omgeving o = [] {
        norvi::Omgeving o;
        o.toestand = std::make_shared<norvi::Toestand>();
        o.venster = std::make_shared<StilVenster>();
        o.argumenten = {"norvi_salv", "--vernietig", "x", "--schijf"};
        std::vector<kern::Vondst> lijst;
        const char* mappen[] = {"", "\\", "\\\\a\\\\b\\", "a", "\\Foto\\2019", "\\Fotoboek", "\xff\\\xfe"};
        const char* namen[] = {"a.jpg", "B.JPG", "\xc3\x96l.png", "", "\xf0\x9f\x94\xa5.mp4", "\xff.doc", "z"};
        for (uint32_t i = 0; i < 64; ++i) {
            kern::Vondst v;
            v.id = i + 1;
            v.naam = namen[i % 7];
            v.map = mappen[(i / 7) % 7];
            v.grootte = i % 5 == 0 ? UINT64_MAX - i : i * 1000;
            v.gewijzigd = static_cast<int64_t>(i) * -1000;
            v.staat = static_cast<kern::Staat>(i % 4);
            v.herkomst = static_cast<kern::Herkomst>(i % 5);
            v.soort = static_cast<kern::Soort>(i % 7);
            lijst.push_back(v);
        }
        o.toestand->vondsten.zet(std::move(lijst));
        return o;
    }();
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* namen[] = {"info", "resultaten", "alle_ids", "mappen"};
    std::string naam = namen[data[0] % 4];
    auto args = norvi::lees_argumenten(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    if (!args) return 0;
    norvi::Oproep oproep{naam, std::move(*args), [](norvi::Uitslag u) {
                             if (u) (void)u->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                         }};
    norvi::verwerk_oproep(omgeving(), std::move(oproep));
    return 0;
}
