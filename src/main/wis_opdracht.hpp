#pragma once
// The two steps of the remnant wipe that touch the state after the wipe has begun. Both check that
// the scan the wipe began on (its generation) is still the current one: a newer scan's source and
// list are never replaced or shortened by a wipe of older results.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "kern/bron.hpp"
#include "kern/wis.hpp"
#include "toestand.hpp"

namespace norvi {

// Takes the scan's source out of the state (so that the volume can be locked), runs wis, opens the
// source anew with open and puts it back narrowed to the window of the one taken out.
tl::expected<kern::WisVerslag, std::string> wis_met_bron_eruit(
    Toestand& toestand, uint64_t generatie, const std::function<tl::expected<kern::WisVerslag, std::string>()>& wis,
    const std::function<tl::expected<kern::Bron, kern::OsFout>()>& open);

// Removes the wiped results from the list; the others keep their order and ids.
void verwijder_gewiste(Toestand& toestand, uint64_t generatie, const std::vector<uint32_t>& ids);

}  // namespace norvi
