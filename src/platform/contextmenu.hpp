#pragma once
// The context-menu entries of the user's file manager. Stands in for the registry keys
// "Software\Classes\*\shell\NorviSalvVernietig" and "Software\Classes\Directory\shell\NorviSalvVernietig"
// (RegGetValueW / RegSetKeyValueW on their default value): the two service-menu files in
// $XDG_DATA_HOME/kio/servicemenus, whose action's Name= line is the menu text.
#include <filesystem>
#include <string_view>
#include <vector>

namespace platform {

// The files entry, then the folders entry.
std::vector<std::filesystem::path> contextmenu_bestanden();

// Rewrites the Name= line of the file's first action with waarde (already escaped for a desktop
// entry), leaving every other line as it is; the file is replaced atomically. Nothing is created:
// false when the file or that line does not exist, or the write failed.
bool herschrijf_menu_naam(const std::filesystem::path& bestand, std::string_view waarde);

}  // namespace platform
