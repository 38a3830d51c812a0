#include "platform/beheer.hpp"

#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace platform {

bool is_beheerder() { return geteuid() == 0; }

tl::expected<std::string, OsFout> eigen_programma() {
    char pad[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", pad, sizeof pad - 1);
    if (n < 0) return tl::unexpected(laatste_fout());
    return std::string(pad, static_cast<size_t>(n));
}

namespace {

// The variables an X11 or Wayland program needs to reach the user's display.
std::vector<std::string> beeld_variabelen() {
    std::vector<std::string> uit;
    for (const char* naam : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "XDG_SESSION_TYPE",
                             "GDK_BACKEND"}) {
        if (const char* w = std::getenv(naam); w && *w) uit.push_back(std::string(naam) + "=" + w);
    }
    // Without XAUTHORITY the X server's cookie is in ~/.Xauthority, which root would not look for.
    if (!std::getenv("XAUTHORITY"))
        if (const char* thuis = std::getenv("HOME"); thuis && *thuis) {
            std::error_code fout;
            auto cookie = std::filesystem::path(thuis) / ".Xauthority";
            if (std::filesystem::exists(cookie, fout)) uit.push_back("XAUTHORITY=" + cookie.string());
        }
    return uit;
}

std::string naam_van_proces(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string naam;
    std::getline(in, naam);
    return naam;
}

}  // namespace

Verhoging start_als_beheerder(const std::string& programma, const std::vector<std::string>& args) {
    // env sets the display variables for the elevated program; it would take a path holding "=" for
    // one more variable, so such a path cannot be started this way.
    if (programma.find('=') != std::string::npos) return Verhoging::Onmogelijk;
    std::vector<std::string> argv{"pkexec", "env"};
    for (auto& v : beeld_variabelen()) argv.push_back(std::move(v));
    argv.push_back(programma);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawnp(&pid, "pkexec", nullptr, nullptr, cargv.data(), environ) != 0) return Verhoging::Onmogelijk;
    // posix_spawn returns once the child has executed pkexec. pkexec replaces itself with the elevated
    // program after the consent: the process then carries another name. A refusal ends pkexec with 126
    // (dismissed) or 127 (not authorised, or failed); any other end means the program did run.
    const std::string gestart_als = naam_van_proces(pid);
    for (;;) {
        int status = 0;
        pid_t klaar = waitpid(pid, &status, WNOHANG);
        if (klaar == pid) {
            if (!WIFEXITED(status)) return Verhoging::Geweigerd;
            int code = WEXITSTATUS(status);
            return code != 126 && code != 127 ? Verhoging::Gestart : Verhoging::Geweigerd;
        }
        if (klaar < 0) return Verhoging::Geweigerd;
        std::string naam = naam_van_proces(pid);
        if (!naam.empty() && naam != gestart_als) {
            // Started. Nobody waits for it; a detached reaper keeps it from lingering as a zombie
            // should this program outlive it.
            std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
            return Verhoging::Gestart;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace platform
