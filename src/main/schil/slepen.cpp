// Files dropped on the window from outside reach the page as paths; drags inside the page stay its own.
#include "schil_delen.hpp"

namespace norvi::schil {

using nlohmann::json;

namespace {

// True only for a drag from another program that offers a list of URIs. GTK knows a source widget
// only for drags begun in this program. Each drag handler asks this first and leaves all other
// drags to WebKit.
bool uri_lijst_aangeboden(GdkDragContext* context) {
    if (gtk_drag_get_source_widget(context)) return false;  // a drag inside the page stays the page's
    GdkAtom uris = gdk_atom_intern_static_string("text/uri-list");
    for (GList* l = gdk_drag_context_list_targets(context); l; l = l->next)
        if (GDK_POINTER_TO_ATOM(l->data) == uris) return true;
    return false;
}

}  // namespace

gboolean bij_sleep_beweging(GtkWidget*, GdkDragContext* context, gint, gint, guint tijd, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    if (!uri_lijst_aangeboden(context)) return FALSE;
    // Tells the source that a copy would be accepted here; this must be repeated for each motion.
    gdk_drag_status(context, GDK_ACTION_COPY, tijd);
    // Motion events keep coming while the pointer moves; the flag lets "slepen_binnen" out once
    // per entry.
    if (!schil->sleept_van_buiten) {
        schil->sleept_van_buiten = true;
        schil->gtk_venster->stuur("slepen_binnen", nullptr);
    }
    return TRUE;
}

void bij_sleep_weg(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    if (!uri_lijst_aangeboden(context)) return;
    // drag-leave has no return value to claim it with, so WebKit's handler is held off by stopping
    // the emission.
    g_signal_stop_emission_by_name(widget, "drag-leave");
    // GTK also sends drag-leave just before a drop, so on a drop the page hears "slepen_buiten"
    // first and "slepen_los" after it.
    if (schil->sleept_van_buiten) {
        schil->sleept_van_buiten = false;
        schil->gtk_venster->stuur("slepen_buiten", nullptr);
    }
}

gboolean bij_sleep_los(GtkWidget* widget, GdkDragContext* context, gint, gint, guint tijd, gpointer) {
    if (!uri_lijst_aangeboden(context)) return FALSE;
    // Only requests the data; it arrives later in bij_sleep_data, which finishes the drag.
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
    // Reports success only if at least one path came through; FALSE means the source must not
    // delete its files.
    gtk_drag_finish(context, !paden.empty(), FALSE, tijd);
    schil->sleept_van_buiten = false;
    // Sent even when the list is empty.
    schil->gtk_venster->stuur("slepen_los", json{{"paths", paden}});
}

}  // namespace norvi::schil
