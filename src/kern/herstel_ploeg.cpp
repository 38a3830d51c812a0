// A restore job on a pool of writers: names are claimed in result order on the calling thread, the
// files are filled on the writers' threads, and the outcomes are told in result order again.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

#include "kern/herstel.hpp"

namespace kern {

namespace {

// Results begun but not yet told at most: one large file keeps the ones after it waiting to be told,
// and this bounds what waits with it.
constexpr size_t VENSTER = 1024;

struct Taak {
    size_t nr;
    const Vondst* vondst;
    HerstelPlek plek;
};

// What the calling thread and the writers share, behind one lock.
struct Ploeg {
    std::mutex slot;
    std::condition_variable werk_er_is;  // to the writers: a task, or the end
    std::condition_variable af_er_is;    // to the caller: a task finished
    std::deque<Taak> wachtrij;
    std::map<size_t, HerstelUitslag> af;  // finished, not yet told
    bool einde = false;
    size_t fout_nr = SIZE_MAX;  // the result whose writing threw, the first such
    std::exception_ptr fout;
};

void schrijver(Ploeg& ploeg, const std::optional<Bron>& bron) {
    Werkbuffer lezen, schrijven;
    std::unique_lock slot(ploeg.slot);
    for (;;) {
        // What was queued is written even after the end: each of those files was created already.
        ploeg.werk_er_is.wait(slot, [&] { return !ploeg.wachtrij.empty() || ploeg.einde; });
        if (ploeg.wachtrij.empty()) return;
        Taak taak = std::move(ploeg.wachtrij.front());
        ploeg.wachtrij.pop_front();
        slot.unlock();
        HerstelUitslag uitslag = tl::unexpected(std::string());
        std::exception_ptr fout;
        try {
            uitslag = vul_plek(bron, *taak.vondst, std::move(taak.plek), &lezen, &schrijven);
        } catch (...) {
            fout = std::current_exception();
        }
        slot.lock();
        if (fout && taak.nr < ploeg.fout_nr) {
            ploeg.fout_nr = taak.nr;
            ploeg.fout = fout;
        }
        ploeg.af.emplace(taak.nr, std::move(uitslag));
        ploeg.af_er_is.notify_one();
    }
}

// Ends the writers however the caller leaves: they finish what is queued, then the threads are joined.
struct Afsluiting {
    Ploeg& ploeg;
    std::vector<std::jthread>& draden;
    ~Afsluiting() {
        {
            std::lock_guard slot(ploeg.slot);
            ploeg.einde = true;
        }
        ploeg.werk_er_is.notify_all();
        draden.clear();
    }
};

}  // namespace

size_t herstel_alle(const std::optional<Bron>& bron, std::span<const Vondst> lijst, const std::string& doelmap,
                    bool structuur, unsigned schrijvers, const std::function<bool(size_t)>& verder,
                    const std::function<void(size_t, const HerstelUitslag&)>& klaar) {
    const size_t aantal = lijst.size();
    const size_t n_schrijvers = std::clamp<size_t>(schrijvers, 1, std::max<size_t>(aantal, 1));
    Ploeg ploeg;
    Doelmappen mappen(doelmap, structuur);
    VrijeNamen namen;
    std::vector<std::jthread> draden;
    Afsluiting afsluiting{ploeg, draden};
    for (size_t k = 0; k < n_schrijvers && aantal > 0; ++k) draden.emplace_back([&] { schrijver(ploeg, bron); });

    size_t begonnen = 0, verteld = 0;
    bool gestopt = false;
    std::unique_lock slot(ploeg.slot);
    for (;;) {
        for (auto it = ploeg.af.find(verteld); it != ploeg.af.end() && verteld < ploeg.fout_nr; it = ploeg.af.find(verteld)) {
            HerstelUitslag uitslag = std::move(it->second);
            ploeg.af.erase(it);
            slot.unlock();
            klaar(verteld, uitslag);
            slot.lock();
            ++verteld;
        }
        if (ploeg.fout) gestopt = true;
        // A writer is kept supplied with one task ahead, no more: a stop leaves few files to finish.
        if (!gestopt && begonnen < aantal && ploeg.wachtrij.size() < n_schrijvers && begonnen - verteld < VENSTER) {
            slot.unlock();
            const size_t nr = begonnen;
            if (!verder(nr)) {
                gestopt = true;
                slot.lock();
                continue;
            }
            auto plek = neem_plek(lijst[nr], mappen, &namen);
            slot.lock();
            ++begonnen;
            if (auto* uitslag = std::get_if<HerstelUitslag>(&plek)) {
                ploeg.af.emplace(nr, std::move(*uitslag));
            } else {
                ploeg.wachtrij.push_back(Taak{nr, &lijst[nr], std::get<HerstelPlek>(std::move(plek))});
                ploeg.werk_er_is.notify_one();
            }
            continue;
        }
        const bool alles_af = ploeg.af.size() == begonnen - verteld;
        if ((gestopt || begonnen == aantal) && alles_af && (verteld == begonnen || ploeg.fout)) break;
        ploeg.af_er_is.wait(slot);
    }
    slot.unlock();
    // As out of a single restore; the writers are ended on the way out.
    if (ploeg.fout) std::rethrow_exception(ploeg.fout);
    return verteld;
}

}  // namespace kern
