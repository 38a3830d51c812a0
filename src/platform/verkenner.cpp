#include "platform/verkenner.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace platform {

void open_in_verkenner(const std::string& arg) {
    std::string programma = "xdg-open";
    std::string waarde = arg;
    char* argv[] = {programma.data(), waarde.data(), nullptr};
    posix_spawn_file_actions_t acties;
    posix_spawn_file_actions_init(&acties);
    posix_spawn_file_actions_addopen(&acties, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, programma.c_str(), &acties, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&acties);
    if (rc != 0) return;
    // Not waited for by the caller; reaped in the background so it leaves no zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

}  // namespace platform
