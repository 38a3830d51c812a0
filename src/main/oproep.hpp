#pragma once
// One call of the page: a command name, its JSON arguments and the means to answer it once.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <tl/expected.hpp>

namespace norvi {

// A command's answer: its result as JSON (null when it has none), or the Dutch text the page shows.
using Uitslag = tl::expected<nlohmann::json, std::string>;
// Called exactly once, from whichever thread the command ends on.
using Antwoord = std::function<void(Uitslag)>;

struct Argumenten {
    nlohmann::json waarde = nlohmann::json::object();
    // Every key that occurs more than once in its object, as the path of keys leading to it. JSON
    // readers keep the last of two equal keys without a word; ours refuse where the key is read.
    std::vector<std::vector<std::string>> dubbel;
};

// Parses the JSON text of a call's arguments, remembering duplicate keys. Text that is no JSON at
// all gives the parser's description.
tl::expected<Argumenten, std::string> lees_argumenten(std::string_view tekst);

struct Oproep {
    std::string naam;
    Argumenten args;
    Antwoord antwoord;
};

}  // namespace norvi
