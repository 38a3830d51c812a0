#include "vormen.hpp"

#include <cstring>

#include <fmt/format.h>

namespace nvcli {

Vorm kies_vorm(const Argumenten& args) {
    const size_t n = args.size();
    if (n < 2) return Vorm::Gebruik;
    const std::string& eerste = args[1];
    // The word tests run in this order; whatever is not recognised is a source.
    if (n >= 4 && eerste.size() == 4) {
        if (eerste == "toon") return Vorm::Toon;
        if (n >= 5 && eerste == "vrij") return Vorm::Vrij;
    } else if (n >= 3) {
        if (eerste == "vernietig") return Vorm::Vernietig;
        if (eerste == "verboden") return Vorm::Verboden;
    }
    return Vorm::Scan;
}

std::string fatale_regel(const Fataal& fout) {
    std::string bestand = fout.plek.file_name();
    // Name the position from the source tree's root, as the reader of the line knows it.
    if (auto src = bestand.rfind("/src/"); src != std::string::npos) bestand = bestand.substr(src + 1);
    return fmt::format("thread 'main' panicked at {}:{}:{}: {}", bestand, fout.plek.line(), fout.plek.column(),
                       fout.what());
}

}  // namespace nvcli
