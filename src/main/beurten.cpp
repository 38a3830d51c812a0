/*
 * Hands out numbered turns under one mutex: a request takes the next number, flags the running
 * turns which that number overtakes, then sleeps until a slot frees or it is overtaken itself.
 */
#include "beurten.hpp"

#include <algorithm>

namespace norvi {

std::optional<Beurten::Beurt> Beurten::wacht_op_beurt() {
    std::unique_lock slot(slot_);
    uint64_t nr = ++laatste_;
    for (auto& [ander, stop] : lopend_)
        if (ingehaald_locked(ander)) stop->store(true);
    veranderd_.notify_all();  // waiting requests that are now overtaken give up
    ++wachtend_;
    veranderd_.wait(slot, [&] { return ingehaald_locked(nr) || lopend_.size() < VOORBEELD_BEURTEN; });
    --wachtend_;
    // Tested again because the wait ends for either reason: request 5 gives up once number 8 is
    // issued (8 - 5 >= 3), even when a slot is free.
    if (ingehaald_locked(nr)) return std::nullopt;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    lopend_.emplace_back(nr, stop);
    return std::optional<Beurt>(std::in_place, *this, nr, std::move(stop));
}

uint64_t Beurten::gevraagd() const {
    std::lock_guard slot(slot_);
    return laatste_;
}

uint64_t Beurten::wachtend() const {
    std::lock_guard slot(slot_);
    return wachtend_;
}

void Beurten::geef_terug(uint64_t nr) {
    std::lock_guard slot(slot_);
    std::erase_if(lopend_, [nr](const auto& l) { return l.first == nr; });
    veranderd_.notify_all();
}

}  // namespace norvi
