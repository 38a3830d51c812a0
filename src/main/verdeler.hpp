#pragma once
// The command dispatcher: picks a command by its exact name and runs it now (on the window's
// thread, answering before the call returns) or as a task on the worker pool.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "oproep.hpp"
#include "platform/verkenner.hpp"
#include "toestand.hpp"
#include "venster.hpp"
#include "werkers.hpp"

namespace norvi {

// What every command reaches: the shared state, the window, the program's own command line (its
// path first), the worker pool, and the road to the user's file manager and browser (the platform's,
// unless a test records what would be opened). Lives as long as the program.
struct Omgeving {
    std::shared_ptr<Toestand> toestand;
    std::shared_ptr<Venster> venster;
    std::vector<std::string> argumenten;
    Werkers* werkers = nullptr;
    std::function<void(const std::string&)> open_in_verkenner = platform::open_in_verkenner;
};

enum class Loopt { Nu, Taak };

// A command reads its own arguments (the strict readers), runs and gives its answer.
using Uitvoering = Uitslag (*)(const Omgeving&, const Oproep&);

struct Opdracht {
    std::string_view naam;
    Loopt loopt;
    Uitvoering doe;
};

// The table of the commands built so far, one line each.
std::span<const Opdracht> opdrachten();

// Hands the call to its command and answers it (now, or when its task ends); true when the name is
// one of the table. An unknown name leaves the call unanswered and returns false.
bool opdracht_verdeler(const Omgeving& omgeving, Oproep& oproep);

// The shell's side: dispatches, and rejects an unknown name with "Command {} not found".
void verwerk_oproep(const Omgeving& omgeving, Oproep oproep);

}  // namespace norvi
