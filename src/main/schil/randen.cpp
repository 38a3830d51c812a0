// The frameless window: resizing along its edges, and the controls of the page's own title bar.
#include "schil_delen.hpp"

#include <optional>

namespace norvi::schil {

namespace {

// Finds the edge or corner under a point. Corners are tested before sides, because a corner point
// also lies within two sides. With a window of 1240 by 800 and RAND 6, (1235, 797) passes x >=
// 1234 and y >= 794 and gives the south-east corner; (3, 400) gives the west side. A maximised
// window has no edges to pull. The point comes from the web view, which fills the window.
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

}  // namespace

gboolean bij_druk(GtkWidget*, GdkEventButton* e, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    // Every press is recorded before the edge test, whatever the button, because "sleep" in
    // venster_bediening comes later and needs the button, screen position and time of the press
    // that started it.
    schil->knop = e->button;
    schil->x_scherm = static_cast<gint>(e->x_root);
    schil->y_scherm = static_cast<gint>(e->y_root);
    schil->tijd = e->time;
    // GTK also reports double and triple clicks as events of their own type; only the plain press
    // of the first button starts a resize.
    if (e->type == GDK_BUTTON_PRESS && e->button == 1)
        if (auto rand = rand_bij(schil->venster, e->x, e->y)) {
            gtk_window_begin_resize_drag(schil->venster, *rand, 1, schil->x_scherm, schil->y_scherm, e->time);
            return TRUE;  // the page does not see a press that resizes
        }
    return FALSE;
}

gboolean bij_beweging(GtkWidget* widget, GdkEventMotion* e, gpointer data) {
    auto* schil = static_cast<Schil*>(data);
    // Indexed by GdkWindowEdge, so the order must follow that enum: north-west 0, north 1,
    // north-east 2, west 3, east 4, south-west 5, south 6, south-east 7. The east edge thus picks
    // GDK_RIGHT_SIDE.
    static const GdkCursorType vormen[] = {GDK_TOP_LEFT_CORNER, GDK_TOP_SIDE,    GDK_TOP_RIGHT_CORNER,
                                           GDK_LEFT_SIDE,       GDK_RIGHT_SIDE,  GDK_BOTTOM_LEFT_CORNER,
                                           GDK_BOTTOM_SIDE,     GDK_BOTTOM_RIGHT_CORNER};
    if (auto rand = rand_bij(schil->venster, e->x, e->y)) {
        GdkCursor* cursor = gdk_cursor_new_for_display(gtk_widget_get_display(widget), vormen[*rand]);
        gdk_window_set_cursor(gtk_widget_get_window(widget), cursor);
        g_object_unref(cursor);
        // TRUE ends the handling here, so WebKit does not process moves within the edge strip.
        return TRUE;
    }
    return FALSE;
}

// Carries out a title bar command by name; an unknown name does nothing, nor does a call after the
// window is destroyed.
void venster_bediening(Schil& schil, const std::string& doe) {
    if (!schil.venster) return;
    if (doe == "minimaliseer") {
        gtk_window_iconify(schil.venster);
    } else if (doe == "wissel_maximaal") {
        // Asks the window for its present state, so the switch is also right after the window
        // manager itself maximised it.
        if (gtk_window_is_maximized(schil.venster))
            gtk_window_unmaximize(schil.venster);
        else
            gtk_window_maximize(schil.venster);
    } else if (doe == "sluit") {
        // Closes as a user's close request would, through delete-event; the "destroy" handler in
        // GtkVenster::open then clears the pointers.
        gtk_window_close(schil.venster);
    } else if (doe == "sleep") {
        gtk_window_begin_move_drag(schil.venster, static_cast<gint>(schil.knop), schil.x_scherm, schil.y_scherm, schil.tijd);
    }
}

}  // namespace norvi::schil
