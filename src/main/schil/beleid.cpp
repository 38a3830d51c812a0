// What the page may do: where it may navigate, what it may open, download or ask.
#include "schil_delen.hpp"

namespace norvi::schil {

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

}  // namespace norvi::schil
