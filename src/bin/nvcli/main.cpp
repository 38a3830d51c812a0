#include <cstdio>
#include <new>

#include <fmt/format.h>

#include "vormen.hpp"

int main(int argc, char** argv) {
    nvcli::Argumenten args(argv, argv + argc);
    try {
        switch (nvcli::kies_vorm(args)) {
            case nvcli::Vorm::Gebruik:
                fmt::print(stderr, "{}\n", nvcli::GEBRUIK);
                return 0;
            case nvcli::Vorm::Toon: return nvcli::toon_vorm(args);
            case nvcli::Vorm::Vrij: return nvcli::vrij_vorm(args);
            case nvcli::Vorm::Vernietig: return nvcli::vernietig_vorm(args);
            case nvcli::Vorm::Verboden: return nvcli::verboden_vorm(args);
            case nvcli::Vorm::Scan: return nvcli::scan_vorm(args);
        }
    } catch (const nvcli::Fataal& fout) {
        std::fflush(stdout);
        fmt::print(stderr, "{}\n", nvcli::fatale_regel(fout));
        return 101;
    } catch (const std::bad_alloc&) {
        // Out of memory is a fatal error like any other: one line and 101, not an abort.
        std::fflush(stdout);
        fmt::print(stderr, "{}\n", nvcli::fatale_regel(nvcli::Fataal("onvoldoende geheugen", std::source_location::current())));
        return 101;
    }
    return 0;
}
