#pragma once
// The GTK + WebKitGTK shell: the frameless window "main", the web view showing the embedded page
// through the norvi: scheme, the bridge window.norvi and the events into the page.
#include <gtk/gtk.h>

#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include <webkit2/webkit2.h>

#include "verdeler.hpp"
#include "venster.hpp"

namespace norvi::schil {

inline constexpr int BREEDTE = 1240, HOOGTE = 800, MIN_BREEDTE = 1000, MIN_HOOGTE = 680;

// The content rules sent with every page file.
inline constexpr const char* INHOUDSREGELS =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; media-src 'self' data: blob:; "
    "frame-src blob:; object-src blob:";

class GtkVenster final : public Venster {
public:
    explicit GtkVenster(GApplication* app) : app_(app) {}

    void stuur(std::string_view naam, const nlohmann::json& payload) override;
    bool beeindig(int code) override;
    bool zet_titel(const std::string& titel) override;
    void herstel_en_focus() override;

    // Builds the window and its web view (main thread, once). With automatisering the view may be
    // driven through WebKit's WebDriver (the window tests do).
    void open(const Omgeving* omgeving, bool logboek, bool automatisering = false);
    GtkWindow* hoofdvenster() const { return venster_; }
    int eindcode() const { return eindcode_; }

private:
    static gboolean bezorg_rij(gpointer self);

    GApplication* app_;
    GtkWindow* venster_ = nullptr;
    WebKitWebView* view_ = nullptr;
    std::mutex slot_;
    std::deque<std::pair<std::string, std::string>> rij_;  // events not yet in the page
    bool gepland_ = false;
    int eindcode_ = 0;
};

}  // namespace norvi::schil
