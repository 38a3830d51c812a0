#pragma once
// The single-instance guard where there is no session bus: a Unix socket in the user's runtime
// folder. The running program listens; a second start connects, checks that the listener is the
// same user, hands over its working folder and arguments and ends.
#include <functional>
#include <string>
#include <vector>

namespace norvi::schil {

// A second start's hand-over: its arguments (its own path first) and its working folder.
using Overdracht = std::function<void(std::vector<std::string> args, std::string werkmap)>;

enum class Uitkomst { Doorgegeven, Eerste, Mislukt };

// Tries to hand args over to a running program; Eerste when none runs, after which this process
// listens and calls ontvang on the main loop for every later start.
Uitkomst enkel_exemplaar(const std::vector<std::string>& args, Overdracht ontvang);

}  // namespace norvi::schil
