#pragma once
// The small worker pool on which the commands that run as tasks are carried out, off the window's
// thread. Tasks start in the order given; several run at the same time.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace norvi {

class Werkers {
public:
    explicit Werkers(unsigned aantal);
    ~Werkers();  // finishes the tasks already given, then joins
    Werkers(const Werkers&) = delete;
    Werkers& operator=(const Werkers&) = delete;

    void geef(std::function<void()> taak);
    // Waits until no task is queued or running (tests).
    void wacht_tot_leeg();

private:
    void werk();

    std::mutex slot_;
    std::condition_variable werk_er_is_;
    std::condition_variable leeg_;
    std::deque<std::function<void()>> rij_;
    unsigned bezig_ = 0;
    bool stoppen_ = false;
    std::vector<std::thread> draden_;
};

}  // namespace norvi
