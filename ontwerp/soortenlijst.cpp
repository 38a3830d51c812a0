// Writes ui/app/soorten.js, the page's lists of the extensions its grid draws a thumbnail for, from
// the engine's table of file types, so that the page and the engine cannot disagree about a type.
//   soortenlijst UIT               write the lists to UIT (only when they changed)
//   soortenlijst --controleer UIT  exit 1 when UIT is not what the table makes
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "kern/bestandssoort.hpp"

namespace {

std::string lijst(bool (*hoort_erbij)(const kern::Bestandssoort&)) {
    std::string uit = "[";
    for (const auto& rij : kern::bestandssoorten()) {
        if (!hoort_erbij(rij)) continue;
        if (uit.size() > 1) uit += ", ";
        uit += '"';
        uit += rij.ext;
        uit += '"';
    }
    return uit + "]";
}

std::string inhoud() {
    using R = kern::VoorbeeldRoute;
    std::string uit =
        "// generated, do not edit by hand: soortenlijst (ontwerp/soortenlijst.cpp) writes it from the table of file\n"
        "// types in src/kern/bestandssoort.cpp; cmake --build build --target soortenlijst_bijwerken\n"
        "// ---------------------------------------------------------------- file types\n"
        "\n"
        "// The extensions whose results get a thumbnail in the grid: pictures (shown as they are or\n"
        "// converted) and clips.\n";
    uit += "var BEELD_EXT = " + lijst([](const kern::Bestandssoort& r) {
               return r.duim && (r.route == R::Beeld || r.route == R::Omgezet || r.route == R::Raw);
           }) + ";\n";
    uit += "var VIDEO_EXT = " + lijst([](const kern::Bestandssoort& r) { return r.duim && r.route == R::Video; }) + ";\n";
    return uit;
}

std::string lees(const char* pad) {
    std::ifstream in(pad, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    const bool controleer = argc == 3 && std::string_view(argv[1]) == "--controleer";
    if (argc != 2 && !controleer) {
        std::fprintf(stderr, "gebruik: soortenlijst [--controleer] UIT\n");
        return 2;
    }
    const char* pad = argv[argc - 1];
    const std::string nieuw = inhoud();
    if (lees(pad) == nieuw) return 0;
    if (controleer) {
        std::fprintf(stderr, "%s is niet bijgewerkt: cmake --build build --target soortenlijst_bijwerken\n", pad);
        return 1;
    }
    std::ofstream(pad, std::ios::binary) << nieuw;
    return 0;
}
