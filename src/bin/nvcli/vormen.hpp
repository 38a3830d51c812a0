#pragma once
// The forms of the command line and the one fatal-error path.
#include <source_location>
#include <stdexcept>
#include <string>
#include <vector>

namespace nvcli {

using Argumenten = std::vector<std::string>;  // index 0 is the program's own path

enum class Vorm { Gebruik, Toon, Vrij, Vernietig, Verboden, Scan };

inline constexpr const char* GEBRUIK = "nvcli <kopie.img|E:> [diep] [vrij] [herstel <doelmap>]";

Vorm kies_vorm(const Argumenten& args);

// A fatal error: main prints one line with the thread, the position and the cause, and ends with 101.
struct Fataal : std::runtime_error {
    Fataal(const std::string& oorzaak, std::source_location plek)
        : std::runtime_error(oorzaak), plek(plek) {}
    std::source_location plek;
};

[[noreturn]] inline void fataal(const std::string& oorzaak, std::source_location plek = std::source_location::current()) {
    throw Fataal(oorzaak, plek);
}

std::string fatale_regel(const Fataal& fout);

// One function per form; each returns the exit status of a normal end.
int scan_vorm(const Argumenten& args);
int toon_vorm(const Argumenten& args);
int vrij_vorm(const Argumenten& args);
int vernietig_vorm(const Argumenten& args);
int verboden_vorm(const Argumenten& args);

}  // namespace nvcli
