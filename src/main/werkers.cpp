#include "werkers.hpp"

namespace norvi {

Werkers::Werkers(unsigned aantal) {
    for (unsigned i = 0; i < aantal; ++i) draden_.emplace_back([this] { werk(); });
}

Werkers::~Werkers() {
    {
        std::lock_guard slot(slot_);
        stoppen_ = true;
    }
    werk_er_is_.notify_all();
    for (auto& draad : draden_) draad.join();
}

void Werkers::geef(std::function<void()> taak) {
    {
        std::lock_guard slot(slot_);
        rij_.push_back(std::move(taak));
    }
    werk_er_is_.notify_one();
}

void Werkers::wacht_tot_leeg() {
    std::unique_lock slot(slot_);
    leeg_.wait(slot, [this] { return rij_.empty() && bezig_ == 0; });
}

void Werkers::werk() {
    std::unique_lock slot(slot_);
    for (;;) {
        werk_er_is_.wait(slot, [this] { return stoppen_ || !rij_.empty(); });
        if (rij_.empty()) return;  // stopping, and nothing left to do
        auto taak = std::move(rij_.front());
        rij_.pop_front();
        ++bezig_;
        slot.unlock();
        taak();
        slot.lock();
        --bezig_;
        if (rij_.empty() && bezig_ == 0) leeg_.notify_all();
    }
}

}  // namespace norvi
