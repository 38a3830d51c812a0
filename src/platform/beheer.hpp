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

enum class Verhoging {
    Gestart,     // the elevated program runs
    Geweigerd,   // the user refused, or the elevated start failed
    Onmogelijk,  // this system offers no way to ask (no pkexec), so no question was shown
};

// ShellExecuteExW "runas": starts programma with args as administrator through pkexec, passing the
// display variables on (pkexec clears the environment). Returns once it is known whether the
// elevated program has started; pkexec ending with 126 or 127 is a refusal. Blocks while the
// consent prompt is shown.
Verhoging start_als_beheerder(const std::string& programma, const std::vector<std::string>& args);

}  // namespace platform
