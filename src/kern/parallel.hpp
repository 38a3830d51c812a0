#pragma once
// Work the engine spreads over a few threads of its own, for a single call: each piece is independent
// and its results land where the caller said, so the outcome does not depend on which thread did what.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kern {

// The threads for work that keeps a core busy: the machine's cores, at most hoogstens, at least 1.
inline unsigned rekendraden(unsigned hoogstens) {
    return std::clamp(std::thread::hardware_concurrency(), 1u, std::max(hoogstens, 1u));
}

// Calls werk(i) once for every i in [0, aantal), on at most `draden` threads, the caller's one of
// them; the pieces are handed out in increasing order. A piece that throws (out of memory) stops the
// handing out, and the first exception is thrown again on the caller's thread once all have ended.
template <class Werk>
void verdeel(size_t aantal, unsigned draden, Werk&& werk) {
    std::atomic<size_t> volgende{0};
    std::exception_ptr fout;
    std::mutex fout_slot;
    auto draai = [&] {
        try {
            for (size_t i; (i = volgende.fetch_add(1, std::memory_order_relaxed)) < aantal;) werk(i);
        } catch (...) {
            volgende.store(aantal, std::memory_order_relaxed);
            std::lock_guard slot(fout_slot);
            if (!fout) fout = std::current_exception();
        }
    };
    const size_t extra = std::min<size_t>(draden, aantal) > 0 ? std::min<size_t>(draden, aantal) - 1 : 0;
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(extra);
        for (size_t k = 0; k < extra; ++k) helpers.emplace_back(draai);
        draai();
    }
    if (fout) std::rethrow_exception(fout);
}

}  // namespace kern
