#pragma once
// The pieces of the scan form: the partition choice, the progress printer, the listing line and the
// two steps that may follow the listing (wipe the remnants, restore everything).
#include <string>
#include <vector>

#include "kern/bron.hpp"
#include "kern/mod.hpp"
#include "kern/partities.hpp"
#include "vormen.hpp"

namespace nvcli {

// The first partition whose file system is known, else the first one (the list is not empty).
const kern::Partitie& kies_partitie(const std::vector<kern::Partitie>& partities);

// Prints a report that brings records or reaches 1000 per mille, then appends the batch.
void druk_voortgang(std::vector<kern::Vondst>& lijst, kern::Voortgang voortgang, std::vector<kern::Vondst> partij);

// One listing line; map, naam and opm come from the disk and have their control characters escaped.
std::string lijst_regel(const kern::Vondst& vondst);
// The same, appended to uit.
void voeg_lijst_regel_toe(std::string& uit, const kern::Vondst& vondst);

// Stops the run (fatal) when the restore target lies on the storage being scanned.
void weiger_doel_op_bron(const std::string& bron_argument, const std::string& doelmap);

// Restores every result below doelmap with its folders; one "OK" or "FOUT" line per result.
void herstel_stap(const kern::Bron& bron, const std::string& doelmap, const std::vector<kern::Vondst>& lijst);

// Wipes the remnants of the results whose name contains tekst; prints "wis {} items: {:?}".
int wis_stap(const Argumenten& args, const std::string& tekst, const std::vector<kern::Vondst>& lijst);

}  // namespace nvcli
