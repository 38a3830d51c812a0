#pragma once
// Turns for the previews of the details pane. Each preview reads up to hundreds of MiB into memory,
// and the page asks for a new one at every click: at most VOORBEELD_BEURTEN run at once, and a
// preview that this many newer requests have overtaken stops (when running) or never starts (when
// waiting). A stopped preview keeps its turn until it has let go of its memory, so the bound holds.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>


namespace norvi {

inline constexpr unsigned VOORBEELD_BEURTEN = 3;

class Beurten {
public:
    using Vlag = std::shared_ptr<std::atomic<bool>>;

    class Beurt {
    public:
        Beurt(Beurten& beurten, uint64_t nr, Vlag stop) : beurten_(&beurten), nr_(nr), stop_(std::move(stop)) {}
        Beurt(Beurt&& ander) noexcept
            : beurten_(std::exchange(ander.beurten_, nullptr)), nr_(ander.nr_), stop_(std::move(ander.stop_)) {}
        Beurt(const Beurt&) = delete;
        Beurt& operator=(const Beurt&) = delete;
        Beurt& operator=(Beurt&&) = delete;
        ~Beurt() {
            if (beurten_) beurten_->geef_terug(nr_);
        }
        // Set once newer requests have overtaken this one.
        bool ingehaald() const { return stop_->load(); }
        const std::atomic<bool>* stop() const { return stop_.get(); }

    private:
        Beurten* beurten_;
        uint64_t nr_;
        Vlag stop_;
    };

    // Waits for a free turn; nothing when newer requests overtook this one while it waited.
    std::optional<Beurt> wacht_op_beurt();

    // Requests so far, and requests now waiting for a turn (tests).
    uint64_t gevraagd() const;
    uint64_t wachtend() const;

private:
    void geef_terug(uint64_t nr);
    bool ingehaald_locked(uint64_t nr) const { return laatste_ - nr >= VOORBEELD_BEURTEN; }

    mutable std::mutex slot_;
    std::condition_variable veranderd_;
    uint64_t laatste_ = 0;
    uint64_t wachtend_ = 0;
    std::vector<std::pair<uint64_t, Vlag>> lopend_;
};

}  // namespace norvi
