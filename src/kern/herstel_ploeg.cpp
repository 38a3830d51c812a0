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
// Files claimed ahead of the writers: enough that the caller claims a batch at a time instead of
// being woken for every file, few enough in bytes that a stop does not wait for many large files.
constexpr size_t RIJ_PER_SCHRIJVER = 4;
constexpr uint64_t RIJ_BYTES = 64 << 20;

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
    size_t schrijvers = 0;
    size_t slapend = 0;  // writers waiting for a task
    size_t rij_max = 0;
    uint64_t rij_bytes = 0;               // the sizes of the queued results, each counted up to RIJ_BYTES
    std::map<size_t, HerstelUitslag> af;  // finished, not yet told
    bool einde = false;
    size_t fout_nr = SIZE_MAX;  // the result whose writing threw, the first such
    std::exception_ptr fout;

    bool ruimte() const { return wachtrij.size() < rij_max && (wachtrij.empty() || rij_bytes < RIJ_BYTES); }
    // The caller, waiting for room, is woken once the queue has half emptied, and for every file after that.
    bool half_leeg() const { return wachtrij.size() <= rij_max / 2 || rij_bytes <= RIJ_BYTES / 2; }
    static uint64_t gewicht(const Vondst& v) { return std::min<uint64_t>(v.grootte, RIJ_BYTES); }
};

void schrijver(Ploeg& ploeg, const std::optional<Bron>& bron) {
    Werkbuffer lezen, schrijven;
    std::unique_lock slot(ploeg.slot);
    for (;;) {
        // What was queued is written even after the end: each of those files was created already.
        ++ploeg.slapend;
        ploeg.werk_er_is.wait(slot, [&] { return !ploeg.wachtrij.empty() || ploeg.einde; });
        --ploeg.slapend;
        if (ploeg.wachtrij.empty()) return;
        Taak taak = std::move(ploeg.wachtrij.front());
        ploeg.wachtrij.pop_front();
        ploeg.rij_bytes -= Ploeg::gewicht(*taak.vondst);
        if (ploeg.half_leeg()) ploeg.af_er_is.notify_one();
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
        if (ploeg.half_leeg()) ploeg.af_er_is.notify_one();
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
    ploeg.schrijvers = n_schrijvers;
    ploeg.rij_max = RIJ_PER_SCHRIJVER * n_schrijvers;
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
        if (!gestopt && begonnen < aantal && ploeg.ruimte() && begonnen - verteld < VENSTER) {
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
                ploeg.rij_bytes += Ploeg::gewicht(lijst[nr]);
                // A writer is woken here only when none is awake: small files, claimed slower than
                // one writer writes them, keep one writer busy instead of waking every writer for
                // every file. More are woken below when the queue fills.
                if (ploeg.slapend == ploeg.schrijvers) ploeg.werk_er_is.notify_one();
            }
            continue;
        }
        const bool alles_af = ploeg.af.size() == begonnen - verteld;
        if ((gestopt || begonnen == aantal) && alles_af && (verteld == begonnen || ploeg.fout)) break;
        if (ploeg.slapend > 0 && !ploeg.wachtrij.empty()) {
            // A full queue: the awake writers fall behind, one more joins them. Room but no claim
            // (the end, a stop, a large file holding the window): what is queued must not wait
            // behind a writer busy with a large file.
            if (!ploeg.ruimte()) ploeg.werk_er_is.notify_one();
            else ploeg.werk_er_is.notify_all();
        }
        ploeg.af_er_is.wait(slot);
    }
    slot.unlock();
    // As out of a single restore; the writers are ended on the way out.
    if (ploeg.fout) std::rethrow_exception(ploeg.fout);
    return verteld;
}

}  // namespace kern
