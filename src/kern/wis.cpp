// The report of every wipe and destroy run.
#include "kern/wis.hpp"

#include <iterator>

namespace kern {

void verslag_samenvoegen(WisVerslag& in, WisVerslag erbij) {
    in.gewist += erbij.gewist;
    in.bytes += erbij.bytes;
    in.bezet_overgeslagen += erbij.bezet_overgeslagen;
    in.gecontroleerd += erbij.gecontroleerd;
    in.overgeslagen.insert(in.overgeslagen.end(), std::make_move_iterator(erbij.overgeslagen.begin()),
                           std::make_move_iterator(erbij.overgeslagen.end()));
    in.gewiste_ids.insert(in.gewiste_ids.end(), erbij.gewiste_ids.begin(), erbij.gewiste_ids.end());
}

}  // namespace kern
