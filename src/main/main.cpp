// norvi_salv: the desktop program. Builds the application (single-instance guard first), the state,
// the dispatcher and the title step, embeds the page, and runs the window's loop.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "enkel.hpp"
#include "schil.hpp"
#include "start.hpp"
#include "taken.hpp"
#include "toestand.hpp"
#include "verdeler.hpp"
#include "werkers.hpp"

extern "C" void norvi_register_resource(void);

namespace {

[[noreturn]] void fataal(const std::string& tekst) {
    std::fprintf(stderr, "%s\n", tekst.c_str());
    std::exit(101);
}

struct Programma {
    norvi::Omgeving omgeving;
    std::shared_ptr<norvi::schil::GtkVenster> venster;
    bool logboek = false;
    bool automatisering = false;
};

// Builds the generated context, the page files and the bridge script, checking both are there.
void* bouw_context(void* data) {
    auto* fout = static_cast<std::string*>(data);
    norvi_register_resource();
    for (const char* nodig : {"/com/norviplan/salv/ui/index.html", "/com/norviplan/salv/schil/brug.js"})
        if (!g_resources_get_info(nodig, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr))
            *fout = fmt::format("{} ontbreekt", nodig);
    return nullptr;
}

// SIGINT and SIGTERM close the program as its window would: through the way out below. The source is
// removed with the first signal, so a second one ends the program at once.
gboolean bij_signaal(gpointer app) {
    g_application_quit(G_APPLICATION(app));
    return G_SOURCE_REMOVE;
}

int bij_opdrachtregel(GApplication*, GApplicationCommandLine* regel, gpointer data) {
    auto* programma = static_cast<Programma*>(data);
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(regel, &argc);
    std::vector<std::string> args(argv, argv + argc);
    g_strfreev(argv);
    if (g_application_command_line_get_is_remote(regel)) {
        const gchar* werkmap = g_application_command_line_get_cwd(regel);
        norvi::tweede_start(*programma->venster, args, werkmap ? werkmap : "");
        return 0;
    }
    if (!programma->venster->hoofdvenster()) {
        programma->venster->open(&programma->omgeving, programma->logboek, programma->automatisering);
        norvi::zet_titel(*programma->venster);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string app_id(norvi::APP_ID);
    auto* programma = new Programma;  // lives as long as the process
    const char* log = std::getenv("NORVI_PAGINA_LOG");
    programma->logboek = log && std::string(log) == "1";
    // NORVI_AUTOMATISERING=1: the web view accepts a WebDriver session (WebKitWebDriver starts us).
    const char* auto_ = std::getenv("NORVI_AUTOMATISERING");
    programma->automatisering = auto_ && std::string(auto_) == "1";

    // Without a display there can be no window, but a second start still hands its paths over; a
    // plain GApplication does that without asking GTK for a display (GTK would end the process).
    // The window's class is the application id, which the desktop entry names as its window class.
    g_set_prgname(app_id.c_str());
    const bool scherm = gtk_init_check(&argc, &argv);
    if (scherm) gdk_set_program_class(app_id.c_str());

    // The single-instance guard comes first: a second start hands over its command line.
    GApplication* app = scherm ? G_APPLICATION(gtk_application_new(app_id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE))
                               : g_application_new(app_id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_signal_connect(app, "command-line", G_CALLBACK(bij_opdrachtregel), programma);

    // The native dialogs and message boxes are the shell's own (GtkFileChooserNative, GtkMessageDialog).
    programma->venster = std::make_shared<norvi::schil::GtkVenster>(app);
    programma->omgeving.toestand = std::make_shared<norvi::Toestand>();
    programma->omgeving.venster = programma->venster;
    programma->omgeving.argumenten.assign(argv, argv + argc);
    programma->omgeving.werkers = new norvi::Werkers(4);  // never joined: the process ends with the loop

    // The generated context on a thread of its own with an 8 MiB stack.
    std::string contextfout;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 8u << 20);
    pthread_t draad;
    if (pthread_create(&draad, &attr, bouw_context, &contextfout) != 0) fataal("unable to create thread with 8MiB stack");
    pthread_attr_destroy(&attr);
    pthread_join(draad, nullptr);
    if (!contextfout.empty()) {
        std::fprintf(stderr, "NorviSalv: de gegenereerde context faalde bij het aanmaken: %s\n", contextfout.c_str());
        return 101;
    }

    GError* fout = nullptr;
    if (!g_application_register(app, nullptr, &fout)) {
        std::string tekst = fout ? fout->message : "onbekende fout";
        if (fout) g_error_free(fout);
        fataal("NorviSalv kon niet starten: " + tekst);
    }
    if (g_application_get_is_remote(app)) {
        // Another copy runs: it receives the arguments; this one ends without a window.
        return g_application_run(app, argc, argv);
    }
    if (!g_application_get_dbus_connection(app)) {
        // No session bus: the guard falls back to a socket in the user's runtime folder.
        auto venster = programma->venster;
        auto uitkomst = norvi::schil::enkel_exemplaar(
            programma->omgeving.argumenten,
            [venster](std::vector<std::string> args, std::string werkmap) { norvi::tweede_start(*venster, args, werkmap); });
        if (uitkomst == norvi::schil::Uitkomst::Doorgegeven) return 0;
    }
    if (!scherm) {
        const char* scherm = std::getenv("DISPLAY");
        fataal(fmt::format("NorviSalv kon niet starten: geen verbinding met het beeldscherm (DISPLAY={})",
                           scherm ? scherm : "niet gezet"));
    }
    g_unix_signal_add(SIGINT, bij_signaal, app);
    g_unix_signal_add(SIGTERM, bij_signaal, app);
    int status = g_application_run(app, argc, argv);
    // The job threads are never joined; ending the process under a running free-space wipe would
    // leave its filler files and the drive full.
    norvi::stop_taken_bij_afsluiten(*programma->omgeving.toestand, std::chrono::minutes(2));
    return status != 0 ? status : programma->venster->eindcode();
}
