#include "schil.hpp"

#include <libsoup/soup.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "oproep.hpp"

namespace norvi::schil {

using nlohmann::json;

namespace {

constexpr std::string_view EIGEN_OORSPRONG = "norvi://app/";
constexpr const char* UI_PREFIX = "/com/norviplan/salv/ui";
constexpr int RAND = 6;  // pixels along the frameless window's edges that resize it

// Serialises without ever throwing: bytes that are not UTF-8 (names from damaged disks) become U+FFFD.
std::string als_tekst(const json& waarde) { return waarde.dump(-1, ' ', false, json::error_handler_t::replace); }

bool eigen_adres(const char* uri) { return uri && std::string_view(uri).rfind(EIGEN_OORSPRONG, 0) == 0; }

// Runs doe on the main loop (from any thread).
void op_hoofdlus(std::function<void()> doe) {
    auto* taak = new std::function<void()>(std::move(doe));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        taak, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// One pending answer to the page: the reply handle and the script context it belongs to.
struct Antwoordplek {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
    Antwoordplek(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~Antwoordplek() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    void geef(const std::string& tekst) {
        JSCValue* waarde = jsc_value_new_string(context, tekst.c_str());
        webkit_script_message_reply_return_value(reply, waarde);
        g_object_unref(waarde);
    }
};

void antwoord_ok(Antwoordplek& plek, const json& waarde) { plek.geef(als_tekst(json{{"ok", waarde}})); }
void antwoord_fout(Antwoordplek& plek, const std::string& tekst) { plek.geef(als_tekst(json{{"fout", tekst}})); }

// The shell's state, shared by its signal handlers.
struct Schil {
    const Omgeving* omgeving = nullptr;
    GtkVenster* gtk_venster = nullptr;
    GtkWindow* venster = nullptr;
    WebKitWebView* view = nullptr;
    // The last press on the web view: where a window move or resize starts from.
    guint knop = 1;
    gint x_scherm = 0, y_scherm = 0;
    guint32 tijd = GDK_CURRENT_TIME;
    bool sleept_van_buiten = false;
};

// --- the page files -------------------------------------------------------------------------

const char* mime_van(std::string_view pad) {
    auto eindigt = [&](std::string_view staart) {
        return pad.size() >= staart.size() && pad.substr(pad.size() - staart.size()) == staart;
    };
    if (eindigt(".html")) return "text/html";
    if (eindigt(".js")) return "text/javascript";
    if (eindigt(".css")) return "text/css";
    if (eindigt(".png")) return "image/png";
    if (eindigt(".svg")) return "image/svg+xml";
    if (eindigt(".json")) return "application/json";
    if (eindigt(".woff2")) return "font/woff2";
    return "application/octet-stream";
}

void bij_pagina_verzoek(WebKitURISchemeRequest* verzoek, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(verzoek);
    std::string pad = webkit_uri_scheme_request_get_path(verzoek) ? webkit_uri_scheme_request_get_path(verzoek) : "";
    if (pad.empty() || pad == "/") pad = "/index.html";
    GError* fout = nullptr;
    GBytes* inhoud = nullptr;
    // Only our own origin, and only files built into the program: nothing on disk is reachable.
    if (eigen_adres(uri) && pad.find("..") == std::string::npos)
        inhoud = g_resources_lookup_data((UI_PREFIX + pad).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &fout);
    if (!inhoud) {
        if (fout) g_error_free(fout);
        GError* niet = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "niet gevonden");
        webkit_uri_scheme_request_finish_error(verzoek, niet);
        g_error_free(niet);
        return;
    }
    GInputStream* stroom = g_memory_input_stream_new_from_bytes(inhoud);
    WebKitURISchemeResponse* antwoord =
        webkit_uri_scheme_response_new(stroom, static_cast<gint64>(g_bytes_get_size(inhoud)));
    webkit_uri_scheme_response_set_content_type(antwoord, mime_van(pad));
    SoupMessageHeaders* koppen = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(koppen, "Content-Type", mime_van(pad));
    soup_message_headers_append(koppen, "Content-Security-Policy", INHOUDSREGELS);
    soup_message_headers_append(koppen, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(koppen, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(antwoord, koppen);  // takes the headers over
    webkit_uri_scheme_request_finish_with_response(verzoek, antwoord);
    g_object_unref(antwoord);
    g_object_unref(stroom);
    g_bytes_unref(inhoud);
}

// --- what the page may do -------------------------------------------------------------------

gboolean bij_beleid(WebKitWebView*, WebKitPolicyDecision* besluit, WebKitPolicyDecisionType soort, gpointer) {
    switch (soort) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* actie = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(besluit));
            const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(actie));
            std::string_view u = uri ? uri : "";
            // Our own pages, and the blob: and about:blank frames the page makes itself (the content
            // rules keep frames to blob:). A dropped file, a link or anything else is refused.
            if (eigen_adres(uri) || u.rfind("blob:", 0) == 0 || u == "about:blank") {
                webkit_policy_decision_use(besluit);
            } else {
                webkit_policy_decision_ignore(besluit);
            }
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(besluit);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            // What the view cannot show would become a download: refused.
            if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(besluit)))
                webkit_policy_decision_ignore(besluit);
            else
                webkit_policy_decision_use(besluit);
            return TRUE;
        default:
            webkit_policy_decision_ignore(besluit);
            return TRUE;
    }
}

GtkWidget* bij_nieuw_venster(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
gboolean bij_contextmenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }
void bij_download(WebKitWebContext*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }

// alert and confirm become native message boxes.
gboolean bij_scriptdialoog(WebKitWebView*, WebKitScriptDialog* dialoog, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    auto soort = webkit_script_dialog_get_dialog_type(dialoog);
    if (soort != WEBKIT_SCRIPT_DIALOG_ALERT && soort != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    GtkWidget* doos = gtk_message_dialog_new(
        schil->venster, GTK_DIALOG_MODAL, soort == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
        soort == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_BUTTONS_OK : GTK_BUTTONS_OK_CANCEL, "%s",
        webkit_script_dialog_get_message(dialoog));
    gtk_window_set_title(GTK_WINDOW(doos), gtk_window_get_title(schil->venster));
    int antwoord = gtk_dialog_run(GTK_DIALOG(doos));
    if (soort == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialoog, antwoord == GTK_RESPONSE_OK);
    gtk_widget_destroy(doos);
    return TRUE;
}

// --- window controls and edges --------------------------------------------------------------

std::optional<GdkWindowEdge> rand_bij(GtkWindow* venster, double x, double y) {
    if (gtk_window_is_maximized(venster)) return std::nullopt;
    int b = 0, h = 0;
    gtk_window_get_size(venster, &b, &h);
    bool links = x < RAND, rechts = x >= b - RAND, boven = y < RAND, onder = y >= h - RAND;
    if (boven && links) return GDK_WINDOW_EDGE_NORTH_WEST;
    if (boven && rechts) return GDK_WINDOW_EDGE_NORTH_EAST;
    if (onder && links) return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (onder && rechts) return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (boven) return GDK_WINDOW_EDGE_NORTH;
    if (onder) return GDK_WINDOW_EDGE_SOUTH;
    if (links) return GDK_WINDOW_EDGE_WEST;
    if (rechts) return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

gboolean bij_druk(GtkWidget*, GdkEventButton* e, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    schil->knop = e->button;
    schil->x_scherm = static_cast<gint>(e->x_root);
    schil->y_scherm = static_cast<gint>(e->y_root);
    schil->tijd = e->time;
    if (e->type == GDK_BUTTON_PRESS && e->button == 1)
        if (auto rand = rand_bij(schil->venster, e->x, e->y)) {
            gtk_window_begin_resize_drag(schil->venster, *rand, 1, schil->x_scherm, schil->y_scherm, e->time);
            return TRUE;  // the page does not see a press that resizes
        }
    return FALSE;
}

gboolean bij_beweging(GtkWidget* widget, GdkEventMotion* e, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    static const GdkCursorType vormen[] = {GDK_TOP_LEFT_CORNER, GDK_TOP_SIDE,    GDK_TOP_RIGHT_CORNER,
                                           GDK_LEFT_SIDE,       GDK_RIGHT_SIDE,  GDK_BOTTOM_LEFT_CORNER,
                                           GDK_BOTTOM_SIDE,     GDK_BOTTOM_RIGHT_CORNER};
    if (auto rand = rand_bij(schil->venster, e->x, e->y)) {
        GdkCursor* cursor = gdk_cursor_new_for_display(gtk_widget_get_display(widget), vormen[*rand]);
        gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
        g_object_unref(cursor);
        return TRUE;
    }
    return FALSE;
}

void venster_bediening(Schil& schil, const std::string& doe) {
    if (!schil.venster) return;
    if (doe == "minimaliseer") {
        gtk_window_iconify(schil.venster);
    } else if (doe == "wissel_maximaal") {
        if (gtk_window_is_maximized(schil.venster))
            gtk_window_unmaximize(schil.venster);
        else
            gtk_window_maximize(schil.venster);
    } else if (doe == "sluit") {
        gtk_window_close(schil.venster);
    } else if (doe == "sleep") {
        gtk_window_begin_move_drag(schil.venster, static_cast<gint>(schil.knop), schil.x_scherm, schil.y_scherm, schil.tijd);
    }
}

// --- the open dialog ------------------------------------------------------------------------

// "*.[jJ][pP][gG]": GTK's patterns are case-sensitive; extensions on disks are not.
std::string patroon(const std::string& ext) {
    if (ext == "*") return "*";
    std::string p = "*.";
    for (unsigned char c : ext) {
        if (g_ascii_isalpha(c)) {
            p += '[';
            p += static_cast<char>(g_ascii_tolower(c));
            p += static_cast<char>(g_ascii_toupper(c));
            p += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            p += '[';
            p += static_cast<char>(c);
            p += ']';
        } else {
            p += static_cast<char>(c);
        }
    }
    return p;
}

void open_dialoog(Schil& schil, const json& opties, std::shared_ptr<Antwoordplek> plek) {
    auto tekst = [&](const char* sleutel) -> std::string {
        auto it = opties.is_object() ? opties.find(sleutel) : opties.end();
        return it != opties.end() && it->is_string() ? it->get<std::string>() : "";
    };
    auto waar = [&](const char* sleutel) {
        auto it = opties.is_object() ? opties.find(sleutel) : opties.end();
        return it != opties.end() && it->is_boolean() && it->get<bool>();
    };
    const bool mappen = waar("mappen"), meerdere = waar("meerdere");
    GtkFileChooserNative* kiezer = gtk_file_chooser_native_new(
        tekst("titel").c_str(), schil.venster, mappen ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN,
        nullptr, nullptr);
    GtkFileChooser* k = GTK_FILE_CHOOSER(kiezer);
    gtk_file_chooser_set_select_multiple(k, meerdere);
    gtk_file_chooser_set_local_only(k, TRUE);
    if (auto map = tekst("map"); !map.empty()) gtk_file_chooser_set_current_folder(k, map.c_str());
    if (!mappen && opties.is_object() && opties.contains("filters") && opties["filters"].is_array()) {
        for (const auto& f : opties["filters"]) {
            if (!f.is_object()) continue;
            GtkFileFilter* filter = gtk_file_filter_new();
            if (f.contains("naam") && f["naam"].is_string()) gtk_file_filter_set_name(filter, f["naam"].get<std::string>().c_str());
            if (f.contains("extensies") && f["extensies"].is_array())
                for (const auto& e : f["extensies"])
                    if (e.is_string()) gtk_file_filter_add_pattern(filter, patroon(e.get<std::string>()).c_str());
            gtk_file_chooser_add_filter(k, filter);
        }
    }
    struct Lopend {
        std::shared_ptr<Antwoordplek> plek;
        bool meerdere;
    };
    auto* lopend = new Lopend{std::move(plek), meerdere};
    g_signal_connect(kiezer, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint antwoord, gpointer data) {
                         std::unique_ptr<Lopend> lopend(static_cast<Lopend*>(data));
                         json uit = nullptr;
                         if (antwoord == GTK_RESPONSE_ACCEPT) {
                             json paden = json::array();
                             GSList* lijst = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                             for (GSList* l = lijst; l; l = l->next) {
                                 paden.push_back(static_cast<char*>(l->data));
                                 g_free(l->data);
                             }
                             g_slist_free(lijst);
                             if (lopend->meerdere) uit = paden;
                             else if (!paden.empty()) uit = paden[0];
                         }
                         antwoord_ok(*lopend->plek, uit);
                         g_object_unref(d);
                     }),
                     lopend);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(kiezer));
}

// --- the bridge -----------------------------------------------------------------------------

gboolean bij_bericht(WebKitUserContentManager*, JSCValue* bericht, WebKitScriptMessageReply* reply, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    // Only our own page speaks to the program; anything else is ignored.
    if (!schil->view || !eigen_adres(webkit_web_view_get_uri(schil->view))) return FALSE;
    auto plek = std::make_shared<Antwoordplek>(reply, jsc_value_get_context(bericht));
    if (!jsc_value_is_string(bericht)) {
        antwoord_fout(*plek, "ongeldig bericht");
        return TRUE;
    }
    char* ruw = jsc_value_to_string(bericht);
    json b = json::parse(ruw, nullptr, false);
    g_free(ruw);
    if (!b.is_object() || !b.contains("soort") || !b["soort"].is_string()) {
        antwoord_fout(*plek, "ongeldig bericht");
        return TRUE;
    }
    // Members are read only when they have the type expected: a message is outside input.
    auto tekst_van = [&](const char* sleutel, const char* anders) {
        auto it = b.find(sleutel);
        return it != b.end() && it->is_string() ? it->get<std::string>() : std::string(anders);
    };
    const std::string soort = b["soort"];
    if (soort == "invoke") {
        std::string naam = tekst_van("naam", "");
        std::string args = tekst_van("args", "{}");
        auto gelezen = lees_argumenten(args);
        if (!gelezen) {
            antwoord_fout(*plek, gelezen.error());
            return TRUE;
        }
        Oproep oproep{std::move(naam), std::move(*gelezen), [plek](Uitslag uitslag) mutable {
                          // May come from a worker: the page is only touched from the main loop.
                          op_hoofdlus([plek, uitslag = std::move(uitslag)] {
                              if (uitslag) antwoord_ok(*plek, *uitslag);
                              else antwoord_fout(*plek, uitslag.error());
                          });
                      }};
        verwerk_oproep(*schil->omgeving, std::move(oproep));
    } else if (soort == "venster") {
        venster_bediening(*schil, tekst_van("doe", ""));
        antwoord_ok(*plek, nullptr);
    } else if (soort == "dialoog") {
        open_dialoog(*schil, b.contains("opties") ? b["opties"] : json::object(), plek);
    } else {
        antwoord_fout(*plek, "ongeldig bericht");
    }
    return TRUE;
}

void bij_log(WebKitUserContentManager*, WebKitJavascriptResult* bericht, gpointer) {
    char* tekst = jsc_value_to_string(webkit_javascript_result_get_js_value(bericht));
    std::printf("norvi: %s\n", tekst);
    std::fflush(stdout);
    g_free(tekst);
}

// --- dropped files --------------------------------------------------------------------------

bool uri_lijst_aangeboden(GdkDragContext* context) {
    if (gtk_drag_get_source_widget(context)) return false;  // a drag inside the page stays the page's
    GdkAtom uris = gdk_atom_intern_static_string("text/uri-list");
    for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next)
        if (GDK_POINTER_TO_ATOM(l->data) == uris) return true;
    return false;
}

gboolean bij_sleep_beweging(GtkWidget*, GdkDragContext* context, gint, gint, guint tijd, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    if (!uri_lijst_aangeboden(context)) return FALSE;
    gdk_drag_status(context, GDK_ACTION_COPY, tijd);
    if (!schil->sleept_van_buiten) {
        schil->sleept_van_buiten = true;
        schil->gtk_venster->stuur("slepen_binnen", nullptr);
    }
    return TRUE;
}

void bij_sleep_weg(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    if (!uri_lijst_aangeboden(context)) return;
    g_signal_stop_emission_by_name(widget, "drag-leave");
    if (schil->sleept_van_buiten) {
        schil->sleept_van_buiten = false;
        schil->gtk_venster->stuur("slepen_buiten", nullptr);
    }
}

gboolean bij_sleep_los(GtkWidget* widget, GdkDragContext* context, gint, gint, guint tijd, gpointer) {
    if (!uri_lijst_aangeboden(context)) return FALSE;
    gtk_drag_get_data(widget, context, gdk_atom_intern_static_string("text/uri-list"), tijd);
    return TRUE;
}

void bij_sleep_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selectie, guint, guint tijd,
                    gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    if (!uri_lijst_aangeboden(context)) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    json paden = json::array();
    if (gchar** uris = gtk_selection_data_get_uris(selectie)) {
        for (gchar** u = uris; *u; ++u)
            if (gchar* pad = g_filename_from_uri(*u, nullptr, nullptr)) {
                paden.push_back(pad);
                g_free(pad);
            }
        g_strfreev(uris);
    }
    gtk_drag_finish(context, !paden.empty(), FALSE, tijd);
    schil->sleept_van_buiten = false;
    schil->gtk_venster->stuur("slepen_los", json{{"paths", paden}});
}

// A WebDriver session drives the one view the program has: its window is the browsing context.
void bij_automatisering(WebKitWebContext*, WebKitAutomationSession* sessie, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "NorviSalv");
    webkit_automation_session_set_application_info(sessie, info);
    webkit_application_info_unref(info);
    g_signal_connect(sessie, "create-web-view", G_CALLBACK(+[](WebKitAutomationSession*, gpointer d) -> WebKitWebView* {
                         return static_cast<Schil*>(d)->view;
                     }),
                     data);
}

std::string brug_script(bool logboek) {
    GBytes* bron = g_resources_lookup_data("/com/norviplan/salv/schil/brug.js", G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    std::string script;
    if (bron) {
        gsize lengte = 0;
        const auto* bytes = static_cast<const char*>(g_bytes_get_data(bron, &lengte));
        script.assign(bytes, lengte);
        g_bytes_unref(bron);
    }
    // The script is one function expression; the only thing added is our own constant.
    return script + (logboek ? "(true);\n" : "(false);\n");
}

}  // namespace

// --- GtkVenster -----------------------------------------------------------------------------

void GtkVenster::stuur(std::string_view naam, const json& payload) {
    std::lock_guard slot(slot_);
    rij_.emplace_back(std::string(naam), als_tekst(payload));
    if (!gepland_) {
        gepland_ = true;
        g_idle_add(bezorg_rij, this);
    }
}

gboolean GtkVenster::bezorg_rij(gpointer self) {
    auto* v = static_cast<GtkVenster*>(self);
    std::deque<std::pair<std::string, std::string>> rij;
    {
        std::lock_guard slot(v->slot_);
        rij.swap(v->rij_);
        v->gepland_ = false;
    }
    if (!v->view_) return G_SOURCE_REMOVE;
    for (auto& [naam, payload] : rij) {
        // Name and payload travel as arguments of the call, never as script text.
        GVariantDict dict;
        g_variant_dict_init(&dict, nullptr);
        g_variant_dict_insert(&dict, "naam", "s", naam.c_str());
        g_variant_dict_insert(&dict, "json", "s", payload.c_str());
        webkit_web_view_call_async_javascript_function(
            v->view_, "if (window.__norvi_bezorg) window.__norvi_bezorg(naam, json);", -1, g_variant_dict_end(&dict),
            nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    return G_SOURCE_REMOVE;
}

bool GtkVenster::beeindig(int code) {
    eindcode_ = code;
    GApplication* app = app_;
    op_hoofdlus([app] { g_application_quit(app); });
    return true;
}

bool GtkVenster::zet_titel(const std::string& titel) {
    if (!venster_) return false;
    gtk_window_set_title(venster_, titel.c_str());
    return true;
}

void GtkVenster::herstel_en_focus() {
    if (!venster_) return;
    gtk_window_deiconify(venster_);
    gtk_window_present(venster_);
}

void GtkVenster::open(const Omgeving* omgeving, bool logboek, bool automatisering) {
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
    for (const char* maat : {"16x16", "24x24", "32x32", "48x48", "64x64", "256x256"}) {
        std::string pad = std::string("/com/norviplan/salv/icoon/") + maat + ".png";
        if (GdkPixbuf* beeld = gdk_pixbuf_new_from_resource(pad.c_str(), nullptr)) iconen = g_list_append(iconen, beeld);
    }
    if (iconen) {
        gtk_window_set_icon_list(venster_, iconen);
        g_list_free_full(iconen, g_object_unref);
    }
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
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context), "norvi");
    g_signal_connect(context, "download-started", G_CALLBACK(bij_download), nullptr);
    if (automatisering) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(bij_automatisering), schil);
    }
    // The page picks its language from navigator.language: hand WebKit the user's languages as GLib
    // reads them (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), as tags ("nl_BE.UTF-8" becomes "nl-BE").
    std::vector<std::string> talen;
    for (const gchar* const* naam = g_get_language_names(); *naam; ++naam) {
        std::string taal = *naam;
        if (taal == "C" || taal == "POSIX" || taal.find_first_of(".@") != std::string::npos) continue;
        for (char& c : taal)
            if (c == '_') c = '-';
        talen.push_back(taal);
    }
    std::vector<const gchar*> taal_lijst;
    for (const auto& taal : talen) taal_lijst.push_back(taal.c_str());
    taal_lijst.push_back(nullptr);
    if (!talen.empty()) webkit_web_context_set_preferred_languages(context, taal_lijst.data());

    WebKitUserContentManager* inhoud = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler_with_reply(inhoud, "norvi", nullptr);
    g_signal_connect(inhoud, "script-message-with-reply-received::norvi", G_CALLBACK(bij_bericht), schil);
    if (logboek) {
        webkit_user_content_manager_register_script_message_handler(inhoud, "norvi_log");
        g_signal_connect(inhoud, "script-message-received::norvi_log", G_CALLBACK(bij_log), nullptr);
    }
    std::string bron = brug_script(logboek);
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

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", inhoud,
                                              "settings", instellingen, "is-controlled-by-automation", automatisering ? TRUE : FALSE,
                                              nullptr));
    g_object_unref(instellingen);
    g_object_unref(inhoud);
    g_object_unref(context);
    view_ = view;
    schil->view = view;
    g_signal_connect(view, "decide-policy", G_CALLBACK(bij_beleid), schil);
    g_signal_connect(view, "create", G_CALLBACK(bij_nieuw_venster), schil);
    g_signal_connect(view, "context-menu", G_CALLBACK(bij_contextmenu), schil);
    g_signal_connect(view, "script-dialog", G_CALLBACK(bij_scriptdialoog), schil);
    g_signal_connect(view, "button-press-event", G_CALLBACK(bij_druk), schil);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(bij_beweging), schil);
    g_signal_connect(view, "drag-motion", G_CALLBACK(bij_sleep_beweging), schil);
    g_signal_connect(view, "drag-leave", G_CALLBACK(bij_sleep_weg), schil);
    g_signal_connect(view, "drag-drop", G_CALLBACK(bij_sleep_los), schil);
    g_signal_connect(view, "drag-data-received", G_CALLBACK(bij_sleep_data), schil);

    gtk_container_add(GTK_CONTAINER(w), GTK_WIDGET(view));
    webkit_web_view_load_uri(view, "norvi://app/index.html");
    gtk_widget_show_all(w);
    gtk_window_present(venster_);
}

}  // namespace norvi::schil
