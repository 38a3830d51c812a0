// The native open dialog for files and folders, with the page's filters.
#include "schil_delen.hpp"

namespace norvi::schil {

using nlohmann::json;

namespace {

// "*.[jJ][pP][gG]": GTK's patterns are case-sensitive; extensions on disks are not.
std::string patroon(const std::string& ext) {
    // A lone "*" is the pattern for all files; as an extension it would demand a dot in the name.
    if (ext == "*") return "*";
    std::string p = "*.";
    for (unsigned char c : ext) {
        if (g_ascii_isalpha(c)) {
            p += '[';
            p += static_cast<char>(g_ascii_tolower(c));
            p += static_cast<char>(g_ascii_toupper(c));
            p += ']';
        } else if (c == '*' || c == '?' || c == '[' || c == ']') {
            // In brackets a pattern character stands for itself: "a*" becomes "*.[aA][*]".
            p += '[';
            p += static_cast<char>(c);
            p += ']';
        } else {
            // Digits and other bytes pass unchanged, so "mp3" becomes "*.[mM][pP]3".
            p += static_cast<char>(c);
        }
    }
    return p;
}

}  // namespace

// Shows the dialog and returns at once; the answer goes through plek when the user responds.
void open_dialoog(Schil& schil, const json& opties, std::shared_ptr<Antwoordplek> plek) {
    // The options come from the page, so a missing member or one of another type reads as empty
    // here, and as false in waar below.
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
    // Filters apply to files only; with mappen set they are ignored. Entries that are not objects
    // are skipped.
    if (!mappen && opties.is_object() && opties.contains("filters") && opties["filters"].is_array()) {
        for (const auto& f : opties["filters"]) {
            if (!f.is_object()) continue;
            GtkFileFilter* filter = gtk_file_filter_new();
            if (f.contains("naam") && f["naam"].is_string()) gtk_file_filter_set_name(filter, f["naam"].get<std::string>().c_str());
            if (f.contains("extensies") && f["extensies"].is_array())
                for (const auto& e : f["extensies"])
                    if (e.is_string()) gtk_file_filter_add_pattern(filter, patroon(e.get<std::string>()).c_str());
            // The chooser takes over the new filter's floating reference, so it is not released
            // here.
            gtk_file_chooser_add_filter(k, filter);
        }
    }
    // Lives on the heap because the response arrives after open_dialoog has returned.
    struct Lopend {
        std::shared_ptr<Antwoordplek> plek;
        bool meerdere;
    };
    auto* lopend = new Lopend{std::move(plek), meerdere};
    g_signal_connect(kiezer, "response", G_CALLBACK(+[](GtkNativeDialog* d, gint antwoord, gpointer data) {
                         // Takes ownership, so the record is freed however the callback ends. The
                         // handler may therefore run only once per dialog, which the release at
                         // its end goes with.
                         std::unique_ptr<Lopend> lopend(static_cast<Lopend*>(data));
                         // Stays null when the user cancels, so the page still gets an answer.
                         json uit = nullptr;
                         if (antwoord == GTK_RESPONSE_ACCEPT) {
                             json paden = json::array();
                             GSList* lijst = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
                             for (GSList* l = lijst; l; l = l->next) {
                                 // The JSON value copies the text, so the name can be freed right
                                 // after; the list itself is freed separately.
                                 paden.push_back(static_cast<char*>(l->data));
                                 g_free(l->data);
                             }
                             g_slist_free(lijst);
                             // The form follows the question, not the number chosen: with meerdere
                             // one file still gives ["/a"], without it "/a".
                             if (lopend->meerdere) uit = paden;
                             else if (!paden.empty()) uit = paden[0];
                         }
                         antwoord_ok(*lopend->plek, uit);
                         // Drops the reference from gtk_file_chooser_native_new, which kept the
                         // dialog alive until now; no parent widget owns it.
                         g_object_unref(d);
                     }),
                     lopend);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(kiezer));
}

}  // namespace norvi::schil
