#include "platform/onderbreking.hpp"

#include <csignal>

namespace platform {

namespace {

// A signal handler reaches nothing but globals: the one flag it sets. A lock-free atomic pointer
// and a lock-free atomic store are safe inside the handler.
std::atomic<std::atomic<bool>*> te_stoppen{nullptr};
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void bij_signaal(int) {
    if (auto* stop = te_stoppen.load()) stop->store(true);
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

}  // namespace

void stop_bij_onderbreking(std::atomic<bool>& stop) {
    te_stoppen.store(&stop);
    struct sigaction actie {};
    actie.sa_handler = bij_signaal;
    sigemptyset(&actie.sa_mask);
    sigaddset(&actie.sa_mask, SIGINT);
    sigaddset(&actie.sa_mask, SIGTERM);
    actie.sa_flags = SA_RESTART;
    sigaction(SIGINT, &actie, nullptr);
    sigaction(SIGTERM, &actie, nullptr);
}

}  // namespace platform
