#pragma once
// The desktop program's one application state. Every command and job shares it through a
// shared_ptr; each member has its own lock (or is itself atomic) and is held only for short reads,
// copies, swaps and appends: the long work of a job runs on copies.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "beurten.hpp"
#include "kern/bron.hpp"
#include "kern/mod.hpp"

namespace norvi {

// A job's stop flag, shared between the job and whoever may stop it; a new job gets a fresh one.
using StopVlag = std::shared_ptr<std::atomic<bool>>;

inline StopVlag nieuwe_stopvlag() { return std::make_shared<std::atomic<bool>>(false); }

// A value with the lock that guards it and nothing else.
template <class T>
class Bewaakt {
public:
    // Runs doe(value) under the lock and hands back what it returns.
    template <class F>
    decltype(auto) met(F&& doe) {
        std::lock_guard slot(slot_);
        return std::forward<F>(doe)(waarde_);
    }
    template <class F>
    decltype(auto) met(F&& doe) const {
        std::lock_guard slot(slot_);
        return std::forward<F>(doe)(waarde_);
    }
    T kopie() const {
        std::lock_guard slot(slot_);
        return waarde_;
    }
    void zet(T nieuw) {
        std::lock_guard slot(slot_);
        waarde_ = std::move(nieuw);
    }
    // Takes the value out, leaving a fresh default in its place.
    T neem() {
        std::lock_guard slot(slot_);
        return std::exchange(waarde_, T{});
    }

private:
    mutable std::mutex slot_;
    T waarde_{};
};

struct Toestand {
    Bewaakt<std::vector<kern::Vondst>> vondsten;    // the result list of the current scan
    Bewaakt<std::optional<std::string>> kopie_pad;  // the image copy being scanned
    Bewaakt<std::optional<StopVlag>> scan_stop;
    Bewaakt<std::optional<StopVlag>> taak_stop;
    Bewaakt<std::optional<kern::Bron>> scan_bron;   // the opened source of the last scan, narrowed
    Bewaakt<std::optional<uint32_t>> schijf_nr;     // physical disk number of a whole-disk scan
    std::atomic<bool> scan_bezig{false};            // the scan slot
    std::atomic<bool> taak_bezig{false};            // the task slot: restore, free-space wipe, destroy
    // Counts the scans started: bumped by start_scan before it empties the result list, so that a
    // wipe can tell whether the list and the source it changes still belong to the scan it began on.
    std::atomic<uint64_t> scan_generatie{0};
    Beurten voorbeelden;                            // turns of the previews running at once
};

// Claims a slot in one atomic step: true when it was free and is now ours.
inline bool claim_slot(std::atomic<bool>& slot) { return !slot.exchange(true); }
inline void geef_slot_vrij(std::atomic<bool>& slot) { slot.store(false); }

}  // namespace norvi
