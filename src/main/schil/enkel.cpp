/*
 * Makes one process the listener on a per-user socket and turns later starts into messages to it.
 * A start first tries to connect; if that works it sends its folder and arguments, closes its
 * writing side and waits for a one-byte answer. If nobody listens it binds the socket itself and
 * lets the GLib main loop call back for each connection. Both sides check the user at the other
 * end before they exchange data.
 */
#include "enkel.hpp"

#include <glib-unix.h>
#include <glib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "start.hpp"

namespace norvi::schil {

namespace {

constexpr size_t GROOTSTE_OVERDRACHT = 1 << 20;  // arguments of a command line, with room to spare

// Both roles must arrive at the same path, or a second start would not find the first.
std::string socket_pad() {
    return std::string(g_get_user_runtime_dir()) + "/" + std::string(APP_ID) + ".sock";
}

// Asks the kernel, not the peer, who is at the other end. A failed query counts as another user.
bool zelfde_gebruiker(int fd) {
    ucred wie{};
    socklen_t lengte = sizeof wie;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &wie, &lengte) == 0 && wie.uid == getuid();
}

// False when the path does not fit with its closing NUL: sun_path has 108 bytes on Linux, so 107
// characters is the longest path.
bool adres(sockaddr_un& sa, const std::string& pad) {
    std::memset(&sa, 0, sizeof sa);
    sa.sun_family = AF_UNIX;
    if (pad.size() >= sizeof sa.sun_path) return false;
    std::memcpy(sa.sun_path, pad.c_str(), pad.size() + 1);
    return true;
}

// send may take only part of the data, so it repeats from where it stopped. MSG_NOSIGNAL turns a
// vanished peer into a false result instead of a SIGPIPE that ends the program.
bool schrijf_alles(int fd, const std::string& data) {
    size_t gedaan = 0;
    while (gedaan < data.size()) {
        ssize_t n = send(fd, data.data() + gedaan, data.size() - gedaan, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        gedaan += static_cast<size_t>(n);
    }
    return true;
}

// Working folder, then each argument, each ended by a NUL byte.
std::string verpak(const std::vector<std::string>& args) {
    std::string data;
    std::error_code fout;
    // When the folder cannot be read this adds an empty text, but its NUL still follows, so the
    // arguments keep their positions.
    data += std::filesystem::current_path(fout).string();
    data += '\0';
    for (const auto& a : args) {
        data += a;
        data += '\0';
    }
    return data;
}

struct Luisteraar {
    int fd = -1;
    Overdracht ontvang;
};

// Runs on the main loop for each waiting connection. It returns G_SOURCE_CONTINUE even after a
// failed accept, since anything else would remove the source and end the listening.
gboolean bij_verbinding(gint fd, GIOCondition, gpointer data) {
    auto* luisteraar = static_cast<Luisteraar*>(data);
    int verbinding = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (verbinding < 0) return G_SOURCE_CONTINUE;
    // A client that stalls must not hold the window's thread for long.
    timeval wacht{2, 0};
    setsockopt(verbinding, SOL_SOCKET, SO_RCVTIMEO, &wacht, sizeof wacht);
    if (zelfde_gebruiker(verbinding)) {
        std::string data;
        char buf[4096];
        for (;;) {
            ssize_t n = recv(verbinding, buf, sizeof buf, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            data.append(buf, static_cast<size_t>(n));
            // Too large a message is dropped whole: no parts remain, no "k" is sent, and the
            // sender ends with Mislukt.
            if (data.size() > GROOTSTE_OVERDRACHT) {
                data.clear();
                break;
            }
        }
        std::vector<std::string> delen;
        // Cuts at each NUL: "/home", "salv", "a.jpg" give three parts, of which the first is the
        // folder. Bytes after the last NUL form no part.
        size_t begin = 0;
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i] == '\0') {
                delen.emplace_back(data, begin, i - begin);
                begin = i + 1;
            }
        if (!delen.empty()) {
            std::string werkmap = std::move(delen.front());
            delen.erase(delen.begin());
            // Answered before ontvang runs, so the sender does not wait for the work it triggers.
            schrijf_alles(verbinding, "k");
            luisteraar->ontvang(std::move(delen), std::move(werkmap));
        }
    }
    close(verbinding);
    return G_SOURCE_CONTINUE;
}

}  // namespace

Uitkomst enkel_exemplaar(const std::vector<std::string>& args, Overdracht ontvang) {
    const std::string pad = socket_pad();
    sockaddr_un sa{};
    if (!adres(sa, pad)) return Uitkomst::Mislukt;
    for (int poging = 0; poging < 3; ++poging) {
        int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (client < 0) return Uitkomst::Mislukt;
        if (connect(client, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
            // The listener reads until end of stream, so without the shutdown it would wait for
            // its timeout. The checks run in order: nothing is sent to another user's socket.
            bool goed = zelfde_gebruiker(client) && schrijf_alles(client, verpak(args)) && shutdown(client, SHUT_WR) == 0;
            char ok = 0;
            timeval wacht{5, 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wacht, sizeof wacht);
            goed = goed && recv(client, &ok, 1, 0) == 1 && ok == 'k';
            close(client);
            if (goed) return Uitkomst::Doorgegeven;
            return Uitkomst::Mislukt;  // someone else's socket, or a listener that did not answer
        }
        // Kept before close, which may overwrite errno.
        int fout = errno;
        close(client);
        // Nobody listens: a socket left behind by a program that ended is removed.
        if (fout == ECONNREFUSED) {
            struct stat info{};
            // bind fails on a path that exists, even when nobody listens there. lstat looks at the
            // entry itself, so a link is not taken for a socket.
            if (lstat(pad.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == getuid()) unlink(pad.c_str());
        } else if (fout != ENOENT) {
            return Uitkomst::Mislukt;
        }
        int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server < 0) return Uitkomst::Mislukt;
        // The socket file gets no rights for group or others. The mask belongs to the whole
        // process, so it is put back right after bind.
        mode_t oud = umask(077);
        int gebonden = bind(server, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        umask(oud);
        if (gebonden == 0 && listen(server, 8) == 0) {
            auto* luisteraar = new Luisteraar{server, std::move(ontvang)};  // lives as long as the program
            g_unix_fd_add(server, G_IO_IN, bij_verbinding, luisteraar);
            return Uitkomst::Eerste;
        }
        int bindfout = errno;
        close(server);
        if (bindfout != EADDRINUSE) return Uitkomst::Mislukt;
        // Another start bound it first: hand over to that one.
    }
    return Uitkomst::Mislukt;
}

}  // namespace norvi::schil
