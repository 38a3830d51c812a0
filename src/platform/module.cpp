/*
 * Finds the folder of the running program and looks up symbols in modules that stay loaded, so
 * that the addresses handed out remain valid.
 */
#include "platform/module.hpp"

#include <dlfcn.h>

namespace platform {

std::optional<std::filesystem::path> programma_map() {
    std::error_code fout;
    auto pad = std::filesystem::read_symlink("/proc/self/exe", fout);
    if (fout || pad.empty()) return std::nullopt;
    return pad.parent_path();
}

tl::expected<void*, std::string> module_symbool(const std::filesystem::path& module, const char* symbool) {
    // RTLD_NOW makes an unresolved reference fail here, with a text, and not at some later call;
    // RTLD_LOCAL keeps the module's symbols out of the lookups of modules loaded later.
    void* handvat = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handvat == nullptr) {
        const char* tekst = ::dlerror();
        return tl::unexpected(std::string(tekst ? tekst : "onbekende fout"));
    }
    ::dlerror();
    // The dlerror call above drops an older message, so the text read after a failure belongs to
    // this lookup. A symbol whose value is null counts as absent.
    void* adres = ::dlsym(handvat, symbool);
    if (adres == nullptr) {
        const char* tekst = ::dlerror();
        return tl::unexpected(std::string(tekst ? tekst : "symbool ontbreekt"));
    }
    return adres;
}

}  // namespace platform
