#pragma once
// What the commands, jobs and the start-up steps know of the window: sending an event to the page,
// ending the application, the title and bringing the window forward. The GTK shell implements it;
// tests use a recording fake.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace norvi {

class Venster {
public:
    virtual ~Venster() = default;
    // Sends an event to every listener of the page. Safe from any thread; the shell delivers events
    // in the order they were sent. A failure to send is not reported.
    virtual void stuur(std::string_view naam, const nlohmann::json& payload) = 0;
    // Asks the application to end with this exit code; false when the request could not be delivered.
    virtual bool beeindig(int code) = 0;
    // The window "main": false when it does not exist (or the title could not be set).
    virtual bool zet_titel(const std::string& titel) = 0;
    // Restores the window "main" from the minimised state and gives it the focus, when it exists.
    virtual void herstel_en_focus() = 0;
};

// Event names consist of lower-case letters and "_".
bool geldige_gebeurtenis(std::string_view naam);

// Sends an event; a name outside that form is a fault of our own code and is not sent.
void stuur_gebeurtenis(Venster& venster, std::string_view naam, const nlohmann::json& payload);

}  // namespace norvi
