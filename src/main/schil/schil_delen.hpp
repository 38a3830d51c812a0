#pragma once
// What the parts of the window shell share: its state, the pending answers to the page, running work
// on the main loop, and the signal handlers that GtkVenster::open connects. Only the shell includes it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "schil.hpp"

namespace norvi::schil {

inline constexpr std::string_view EIGEN_OORSPRONG = "norvi://app/";
inline constexpr const char* UI_PREFIX = "/com/norviplan/salv/ui";
inline constexpr int RAND = 6;  // pixels along the frameless window's edges that resize it

// Serialises without ever throwing: bytes that are not UTF-8 (names from damaged disks) become U+FFFD.
inline std::string als_tekst(const nlohmann::json& waarde) {
    return waarde.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

inline bool eigen_adres(const char* uri) { return uri && std::string_view(uri).rfind(EIGEN_OORSPRONG, 0) == 0; }

// Runs doe on the main loop (from any thread).
void op_hoofdlus(std::function<void()> doe);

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

inline void antwoord_ok(Antwoordplek& plek, const nlohmann::json& waarde) {
    plek.geef(als_tekst(nlohmann::json{{"ok", waarde}}));
}
inline void antwoord_fout(Antwoordplek& plek, const std::string& tekst) {
    plek.geef(als_tekst(nlohmann::json{{"fout", tekst}}));
}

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

// The page scheme and its content rules (pagina.cpp).
void bij_pagina_verzoek(WebKitURISchemeRequest* verzoek, gpointer);

// What the page may do: navigation, new windows, context menu, downloads, script dialogs (beleid.cpp).
gboolean bij_beleid(WebKitWebView*, WebKitPolicyDecision* besluit, WebKitPolicyDecisionType soort, gpointer);
GtkWidget* bij_nieuw_venster(WebKitWebView*, WebKitNavigationAction*, gpointer);
gboolean bij_contextmenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer);
void bij_download(WebKitWebContext*, WebKitDownload* download, gpointer);
gboolean bij_scriptdialoog(WebKitWebView*, WebKitScriptDialog* dialoog, gpointer data);

// The frameless window's edges and its controls (randen.cpp).
gboolean bij_druk(GtkWidget*, GdkEventButton* e, gpointer data);
gboolean bij_beweging(GtkWidget* widget, GdkEventMotion* e, gpointer data);
void venster_bediening(Schil& schil, const std::string& doe);

// The native open dialog (open_dialoog.cpp).
void open_dialoog(Schil& schil, const nlohmann::json& opties, std::shared_ptr<Antwoordplek> plek);

// The bridge: the page's messages, its log, the WebDriver session, the bridge script (brug.cpp).
gboolean bij_bericht(WebKitUserContentManager*, JSCValue* bericht, WebKitScriptMessageReply* reply, gpointer data);
void bij_log(WebKitUserContentManager*, WebKitJavascriptResult* bericht, gpointer);
void bij_automatisering(WebKitWebContext*, WebKitAutomationSession* sessie, gpointer data);
std::string brug_script(bool logboek);

// Files dropped on the window from outside (slepen.cpp).
gboolean bij_sleep_beweging(GtkWidget*, GdkDragContext* context, gint, gint, guint tijd, gpointer data);
void bij_sleep_weg(GtkWidget* widget, GdkDragContext* context, guint, gpointer data);
gboolean bij_sleep_los(GtkWidget* widget, GdkDragContext* context, gint, gint, guint tijd, gpointer);
void bij_sleep_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selectie, guint, guint tijd,
                    gpointer data);

}  // namespace norvi::schil
