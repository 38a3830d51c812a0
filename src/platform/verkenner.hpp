#pragma once
// Opening a folder or a web address for the user. Stands in for starting "explorer.exe" with one
// argument: xdg-open with that one argument, no shell, not waited for.
#include <string>

namespace platform {

// Starts xdg-open with arg as its only argument and returns at once; a failure to start is ignored.
void open_in_verkenner(const std::string& arg);

}  // namespace platform
