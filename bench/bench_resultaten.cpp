// The result-list queries over 100,000 and 1,000,000 results: milliseconds per call of resultaten
// (search text, "naam" order, a page of 200; also the default order without search, and a deep
// page), alle_ids with the same search, and mappen. Each call holds the window's thread for its
// whole length, so these numbers are how long the window waits. For scale: one plain walk over the
// list that touches every name (the least any query costs).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "resultaten.hpp"

namespace {

std::vector<kern::Vondst> maak_lijst(size_t aantal) {
    std::mt19937_64 toeval(42);
    const char* stammen[] = {"IMG_", "DSC", "Vakantie ", "rapport-", "Überweisung_", "Фото_", "scan", "Document "};
    const char* exts[] = {"jpg", "png", "pdf", "docx", "mp4", "zip", "psd", "mp3"};
    std::vector<kern::Vondst> lijst(aantal);
    std::string map;
    for (size_t i = 0; i < aantal; ++i) {
        // A quick scan delivers a folder's files together; runs of about 25 share one.
        if (i % 25 == 0) map = "\\Users\\u" + std::to_string(toeval() % 20) + "\\Map" + std::to_string(toeval() % 4000);
        auto& v = lijst[i];
        v.id = static_cast<uint32_t>(i + 1);
        v.ext = exts[toeval() % 8];
        v.naam = std::string(stammen[toeval() % 8]) + std::to_string(toeval() % 100000) + "." + v.ext;
        v.map = map;
        v.soort = kern::soort_van(v.ext);
        v.grootte = toeval() % 50'000'000;
        v.gewijzigd = static_cast<int64_t>(toeval() % 2'000'000'000);
        v.staat = static_cast<kern::Staat>(toeval() % 4);
        v.herkomst = static_cast<kern::Herkomst>(toeval() % 5);
        v.intact = static_cast<uint8_t>(toeval() % 101);
    }
    return lijst;
}

template <class F>
double ms_per_aanroep(F&& doe, int keer) {
    std::vector<double> tijden;
    for (int i = 0; i < keer; ++i) {
        auto begin = std::chrono::steady_clock::now();
        doe();
        tijden.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    std::sort(tijden.begin(), tijden.end());
    return tijden[tijden.size() / 2];  // the median
}

}  // namespace

int main() {
    std::printf("%-10s %-42s %10s %14s\n", "resultaten", "aanroep", "ms", "ms / (n log2 n) * 1e6");
    for (size_t n : {size_t{100'000}, size_t{1'000'000}}) {
        auto lijst = maak_lijst(n);
        const double nlogn = static_cast<double>(n) * std::log2(static_cast<double>(n));
        volatile size_t weg = 0;
        auto regel = [&](const char* naam, double ms) {
            std::printf("%-10zu %-42s %10.2f %14.3f\n", n, naam, ms, ms / nlogn * 1e6);
        };
        const int keer = n > 200'000 ? 5 : 15;
        regel("kale doorloop (elke naam aangeraakt)", ms_per_aanroep([&] {
                  size_t s = 0;
                  for (const auto& v : lijst) s += v.naam.size() + v.grootte;
                  weg = s;
              }, keer));

        norvi::Filter zoek;
        zoek.zoek = "img";
        zoek.sorteer = "naam";
        zoek.aantal = 200;
        regel("resultaten zoek \"img\", naam, 200", ms_per_aanroep([&] { weg = norvi::resultaten(lijst, zoek)["items"].size(); }, keer));
        norvi::Filter zoek_uni = zoek;
        zoek_uni.zoek = "фото";
        regel("resultaten zoek \"фото\", naam, 200", ms_per_aanroep([&] { weg = norvi::resultaten(lijst, zoek_uni)["items"].size(); }, keer));
        norvi::Filter alles;
        alles.sorteer = "naam";
        regel("resultaten alles, naam, 200", ms_per_aanroep([&] { weg = norvi::resultaten(lijst, alles)["items"].size(); }, keer));
        norvi::Filter diep = alles;
        diep.van = n / 2;
        diep.af = true;
        regel("resultaten alles, naam af, van n/2", ms_per_aanroep([&] { weg = norvi::resultaten(lijst, diep)["items"].size(); }, keer));
        norvi::Filter standaard;
        regel("resultaten alles, staat, 200", ms_per_aanroep([&] { weg = norvi::resultaten(lijst, standaard)["items"].size(); }, keer));
        regel("alle_ids zoek \"img\"", ms_per_aanroep([&] { weg = norvi::alle_ids(lijst, zoek).size(); }, keer));
        regel("alle_ids alles", ms_per_aanroep([&] { weg = norvi::alle_ids(lijst, standaard).size(); }, keer));
        regel("mappen", ms_per_aanroep([&] { weg = norvi::mappen(lijst).size(); }, keer));
    }
}
