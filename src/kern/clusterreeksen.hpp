#pragma once
// Cluster ranges of one file, each cluster counted once. A damaged or hostile run list can name the
// same clusters many times over (one range repeated hundreds of times); whoever walks a file's
// clusters (the restore, the remnant wipe, the quick scan's judgement) walks each of them once.
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kern/mod.hpp"

namespace kern {

// A set of cluster ranges [begin, eind), kept disjoint and merged.
class ClusterReeksen {
public:
    // Adds [begin, eind) and gives the parts of it that were not in the set yet, in order.
    std::vector<std::pair<uint64_t, uint64_t>> voeg_toe(uint64_t begin, uint64_t eind);
    // The ranges of the set, in cluster order.
    std::vector<std::pair<uint64_t, uint64_t>> reeksen() const;

private:
    std::map<uint64_t, uint64_t> reeksen_;  // begin -> eind
};

// The run list with every cluster that an earlier run of it already named turned into a sparse
// stretch of the same length (neighbouring sparse runs joined): the file keeps its length and its
// layout, and no cluster appears twice. A list without repeats comes back unchanged (moved, not copied).
StukLijst zonder_herhaling(StukLijst stukken);

}  // namespace kern
