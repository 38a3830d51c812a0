#pragma once
// Ctrl-C and SIGTERM (what stands in for the console's control handler): a long operation that is
// interrupted ends through its own stop flag, so that it can clean up what it made (the free-space
// wipe's filler files) instead of dying with the drive full.
#include <atomic>

namespace platform {

// From now on SIGINT and SIGTERM set the flag. The first of them also puts both back to their
// default, so a second one ends the program at once. The flag must outlive the program's run.
void stop_bij_onderbreking(std::atomic<bool>& stop);

}  // namespace platform
