// The bridge between the page and the program: its messages, its log, a WebDriver session, the script.
#include "schil_delen.hpp"

#include <cstdio>

#include "oproep.hpp"

namespace norvi::schil {

using nlohmann::json;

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

}  // namespace norvi::schil
