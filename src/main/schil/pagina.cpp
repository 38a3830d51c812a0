// The page scheme: the files built into the program, served under our own origin with the content rules.
#include "schil_delen.hpp"

#include <libsoup/soup.h>

#include <string>

namespace norvi::schil {

namespace {

// Compares the end of the path with each suffix, case included: "/app.js" gives text/javascript,
// while "/app.JS" falls through to application/octet-stream. The answer also carries nosniff, so
// WebKit does not guess a better type; a new kind of built-in file needs its own line here.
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

}  // namespace

void bij_pagina_verzoek(WebKitURISchemeRequest* verzoek, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(verzoek);
    std::string pad = webkit_uri_scheme_request_get_path(verzoek) ? webkit_uri_scheme_request_get_path(verzoek) : "";
    if (pad.empty() || pad == "/") pad = "/index.html";
    GError* fout = nullptr;
    GBytes* inhoud = nullptr;
    // Only our own origin, and only files built into the program: nothing on disk is reachable.
    if (eigen_adres(uri) && pad.find("..") == std::string::npos)
        inhoud = g_resources_lookup_data((UI_PREFIX + pad).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &fout);
    // An address that was refused arrives here with fout still null, a failed lookup with fout
    // set, so fout is freed only when present. The page gets the same "not found" for both.
    if (!inhoud) {
        if (fout) g_error_free(fout);
        GError* niet = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "niet gevonden");
        webkit_uri_scheme_request_finish_error(verzoek, niet);
        g_error_free(niet);
        return;
    }
    // The stream takes its own reference to the bytes, and the answer its own to the stream, so
    // the three references held here can be dropped at the end, even if WebKit is still reading.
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

}  // namespace norvi::schil
