// The restore step of the scan form.
#include <fmt/format.h>

#include "scan_vorm.hpp"

namespace nvcli {

void weiger_doel_op_bron(const std::string&, const std::string&) {}

void herstel_stap(const kern::Bron&, const std::string&, const std::vector<kern::Vondst>&) {}

}  // namespace nvcli
