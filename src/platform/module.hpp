#pragma once
// Shared modules opened at run time (LoadLibraryW, GetProcAddress and GetModuleFileNameW on Windows).
#include <filesystem>
#include <optional>
#include <string>

#include <tl/expected.hpp>

namespace platform {

// The folder of the running program's own file (/proc/self/exe), links resolved.
std::optional<std::filesystem::path> programma_map();

// Opens the module for the rest of the process's life (it is never closed) and gives the address
// of its symbol, or the loader's own text of why not.
tl::expected<void*, std::string> module_symbool(const std::filesystem::path& module, const char* symbool);

}  // namespace platform
