#pragma once
// Administrator rights. Stands in for IsUserAnAdmin, GetModuleFileNameW and ShellExecuteExW with
// the verb "runas" (SEE_MASK_NOASYNC): here the effective user id, /proc/self/exe and pkexec.
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "platform/fout.hpp"

namespace platform {

// IsUserAnAdmin: the effective user id is 0.
bool is_beheerder();

// GetModuleFileNameW: the full path of the running program.
tl::expected<std::string, OsFout> eigen_programma();

// ShellExecuteExW "runas": starts programma with args as administrator through pkexec, passing the
// display variables on (pkexec clears the environment). Returns once it is known: true when the
// elevated program has started, false when pkexec is missing, the user refused (pkexec ends with 126
// or 127) or the start failed. Blocks while the consent prompt is shown.
bool start_als_beheerder(const std::string& programma, const std::vector<std::string>& args);

}  // namespace platform
