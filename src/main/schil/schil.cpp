// The window type: GtkVenster builds the window and its web view, connects the shell's parts, and
// carries events into the page on the main loop.
#include "schil_delen.hpp"

#include <utility>

namespace norvi::schil {

using nlohmann::json;

// The function moves to the heap because it may run after the caller has returned; the last
// callback deletes it once it has run. Called on the thread that runs the main loop, GLib runs doe
// at once, before this returns, so a caller must not hold a lock that doe needs.
void op_hoofdlus(std::function<void()> doe) {
    auto* taak = new std::function<void()>(std::move(doe));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            // Makes it run once; any other value would have GLib call it again.
            return G_SOURCE_REMOVE;
        },
        taak, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// --- GtkVenster -----------------------------------------------------------------------------

void GtkVenster::stuur(std::string_view naam, const json& payload) {
    // Callable from any thread: the event only joins the queue here, and the web view is touched
    // solely in bezorg_rij on the main loop. The first event plans one delivery and later ones
    // ride along, so three quick calls give one run that delivers all three in order.
    std::lock_guard slot(slot_);
    rij_.emplace_back(std::string(naam), als_tekst(payload));
    if (!gepland_) {
        gepland_ = true;
        // The idle callback holds a bare pointer, so this object must outlive any delivery still
        // planned.
        g_idle_add(bezorg_rij, this);
    }
}

gboolean GtkVenster::bezorg_rij(gpointer self) {
    auto* v = static_cast<GtkVenster*>(self);
    std::deque<std::pair<std::string, std::string>> rij;
    {
        // Taking the queue and clearing gepland_ under one lock means that no event is stranded: a
        // concurrent stuur either lands in this batch or finds gepland_ false and plans a new run.
        // The lock is released before WebKit is called, so senders do not wait for the delivery.
        std::lock_guard slot(v->slot_);
        rij.swap(v->rij_);
        v->gepland_ = false;
    }
    // After the window is destroyed the batch is dropped.
    if (!v->view_) return G_SOURCE_REMOVE;
    for (auto& [naam, payload] : rij) {
        // Name and payload travel as arguments of the call, never as script text.
        GVariantDict dict;
        g_variant_dict_init(&dict, nullptr);
        // A GVariant string must be valid UTF-8. als_tekst sees to that for the payload; the name
        // passes unchanged, so callers must supply a valid one.
        g_variant_dict_insert(&dict, "naam", "s", naam.c_str());
        g_variant_dict_insert(&dict, "json", "s", payload.c_str());
        // Fire and forget: there is no callback, and an event that arrives before the page has
        // defined __norvi_bezorg is lost without notice. Ending the dictionary hands over its
        // contents, so it needs no clearing.
        webkit_web_view_call_async_javascript_function(
            v->view_, "if (window.__norvi_bezorg) window.__norvi_bezorg(naam, json);", -1, g_variant_dict_end(&dict),
            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return G_SOURCE_REMOVE;
}

bool GtkVenster::beeindig(int code) {
    // The code is stored before the quit is requested, so that eindcode() has it once the main
    // loop has ended. The lambda carries only the application pointer and does not depend on this
    // object.
    eindcode_ = code;
    GApplication* app = app_;
    op_hoofdlus([app] { g_application_quit(app); });
    return true;
}

bool GtkVenster::zet_titel(const std::string& titel) {
    // False before open has built the window and again after it is destroyed.
    if (!venster_) return false;
    gtk_window_set_title(venster_, titel.c_str());
    return true;
}

void GtkVenster::herstel_en_focus() {
    if (!venster_) return;
    gtk_window_deiconify(venster_);
    gtk_window_present(venster_);
}

// Builds from the outside in: window, web context, content manager with the bridge, then the view
// that ties them together. The page is loaded last, once the scheme, bridge and signal handlers
// are all in place.
void GtkVenster::open(const Omgeving* omgeving, bool logboek, bool automatisering) {
    // Nearly every handler below receives this object as its data pointer; since it is never
    // freed, a signal during teardown still finds valid memory.
    auto* schil = new Schil;  // lives as long as the program
    schil->omgeving = omgeving;
    schil->gtk_venster = this;

    // The page is dark only; the native file and folder dialogs follow it in the dark variant of the theme.
    if (GtkSettings* instellingen = gtk_settings_get_default())
        g_object_set(instellingen, "gtk-application-prefer-dark-theme", TRUE, nullptr);
    GtkWidget* w = gtk_application_window_new(GTK_APPLICATION(app_));
    venster_ = GTK_WINDOW(w);
    schil->venster = venster_;
    gtk_window_set_title(venster_, "NorviSalv");
    gtk_window_set_decorated(venster_, FALSE);
    gtk_window_set_default_size(venster_, BREEDTE, HOOGTE);
    gtk_widget_set_size_request(w, MIN_BREEDTE, MIN_HOOGTE);
    gtk_window_set_position(venster_, GTK_WIN_POS_CENTER);
    gtk_window_set_resizable(venster_, TRUE);
    // The program icon in each size built in; the window manager picks the one it needs.
    GList* iconen = nullptr;
    // A size that is not among the resources is skipped, and with none at all the window keeps its
    // default icon.
    for (const char* maat : {"16x16", "24x24", "32x32", "48x48", "64x64", "256x256"}) {
        std::string pad = std::string("/com/norviplan/salv/icoon/") + maat + ".png";
        if (GdkPixbuf* beeld = gdk_pixbuf_new_from_resource(pad.c_str(), nullptr)) iconen = g_list_append(iconen, beeld);
    }
    if (iconen) {
        gtk_window_set_icon_list(venster_, iconen);
        // The window holds its own references to the images, so the list and ours can go.
        g_list_free_full(iconen, g_object_unref);
    }
    // Both sets of pointers are cleared, in GtkVenster and in Schil, because calls can still come
    // after the window has gone; bezorg_rij, zet_titel and venster_bediening test for null. The
    // plus sign turns the lambda into the plain function pointer that G_CALLBACK can cast.
    g_signal_connect(w, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* s = static_cast<Schil*>(data);
                         s->gtk_venster->venster_ = nullptr;
                         s->gtk_venster->view_ = nullptr;
                         s->venster = nullptr;
                         s->view = nullptr;
                     }),
                     schil);

    // Local storage (the language, the last restore folder) lives in a persistent folder.
    std::string data = std::string(g_get_user_data_dir()) + "/norvi_salv";
    std::string cache = std::string(g_get_user_cache_dir()) + "/norvi_salv";
    WebKitWebsiteDataManager* gegevens =
        webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(gegevens);
    g_object_unref(gegevens);
    webkit_web_context_register_uri_scheme(context, "norvi", bij_pagina_verzoek, nullptr, nullptr);
    // Marks norvi: as a secure scheme, so WebKit does not treat the page's own files as insecure
    // content.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "norvi");
    g_signal_connect(context, "download-started", G_CALLBACK(bij_download), nullptr);
    // Both halves are needed for automation: the permission on the context here and
    // "is-controlled-by-automation" on the view below.
    if (automatisering) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(bij_automatisering), schil);
    }
    // The page picks its language from navigator.language: hand WebKit the user's languages as GLib
    // reads them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as tags ("nl_BE.UTF-8" becomes "nl-BE").
    std::vector<std::string> talen;
    for (const gchar* const* naam = g_get_language_names(); *naam; ++naam) {
        std::string taal = *naam;
        // GLib lists each locale in several forms, with and without the character set:
        // "nl_BE.UTF-8", "nl_BE", "nl.UTF-8", "nl", "C". Dropping those with a dot or at sign
        // loses no language, and leaves "nl-BE" and "nl".
        if (taal == "C" || taal == "POSIX" || taal.find_first_of(".@") != std::string::npos) continue;
        for (char& c : taal)
            if (c == '_') c = '-';
        talen.push_back(taal);
    }
    std::vector<const gchar*> taal_lijst;
    // The pointers refer into talen, so they are collected only once it is complete; adding a
    // string afterwards could move the others. WebKit expects a null at the end of the list.
    for (const auto& taal : talen) taal_lijst.push_back(taal.c_str());
    taal_lijst.push_back(nullptr);
    // With only "C" or "POSIX" set the list is empty, and WebKit keeps its own default.
    if (!talen.empty()) webkit_web_context_set_preferred_languages(context, taal_lijst.data());

    WebKitUserContentManager* inhoud = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(inhoud, "norvi", nullptr);
    // The part after "::" must equal the registered handler name, otherwise the signal does not
    // reach bij_bericht.
    g_signal_connect(inhoud, "script-message-with-reply-received::norvi", G_CALLBACK(bij_bericht), schil);
    if (logboek) {
        webkit_user_content_manager_register_script_message_handler(inhoud, "norvi_log");
        g_signal_connect(inhoud, "script-message-received::norvi_log", G_CALLBACK(bij_log), nullptr);
    }
    // The bridge script gets the same logboek flag that decides whether the norvi_log handler
    // exists, so the two stay in step.
    std::string bron = brug_script(logboek);
    // Injected at document start, so the bridge is there before the page's own scripts run, and in
    // the top frame only, so embedded frames do not receive it.
    WebKitUserScript* brug = webkit_user_script_new(bron.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(inhoud, brug);
    webkit_user_script_unref(brug);

    WebKitSettings* instellingen = webkit_settings_new();
    webkit_settings_set_enable_developer_extras(instellingen, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(instellingen, FALSE);
    webkit_settings_set_allow_file_access_from_file_urls(instellingen, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(instellingen, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(instellingen, logboek);

    // The context, content manager and automation flag can be set only while the view is being
    // constructed, hence g_object_new with properties instead of setters afterwards.
    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", inhoud,
                                              "settings", instellingen, "is-controlled-by-automation", automatisering ? TRUE : FALSE,
                                              nullptr));
    // The view now holds its own references to these three.
    g_object_unref(instellingen);
    g_object_unref(inhoud);
    g_object_unref(context);
    view_ = view;
    schil->view = view;
    g_signal_connect(view, "decide-policy", G_CALLBACK(bij_beleid), schil);
    g_signal_connect(view, "create", G_CALLBACK(bij_nieuw_venster), schil);
    g_signal_connect(view, "context-menu", G_CALLBACK(bij_contextmenu), schil);
    g_signal_connect(view, "script-dialog", G_CALLBACK(bij_scriptdialoog), schil);
    // These handlers run before WebKit's own, so returning TRUE from a press, motion or drop keeps
    // the event from it. drag-leave and drag-data-received return nothing; their handlers stop the
    // emission instead.
    g_signal_connect(view, "button-press-event", G_CALLBACK(bij_druk), schil);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(bij_beweging), schil);
    g_signal_connect(view, "drag-motion", G_CALLBACK(bij_sleep_beweging), schil);
    g_signal_connect(view, "drag-leave", G_CALLBACK(bij_sleep_weg), schil);
    g_signal_connect(view, "drag-drop", G_CALLBACK(bij_sleep_los), schil);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(bij_sleep_data), schil);

    // The window takes ownership of the view here; view_ and schil->view are borrowed pointers,
    // valid until "destroy".
    gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "norvi://app/index.html");
    gtk_widget_show_all(w);
    gtk_window_present(venster_);
}

}  // namespace norvi::schil
