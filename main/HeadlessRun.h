#pragma once
#include "main/Options.h"

namespace lectern {

// `lectern --headless --script FILE|-`: the app on the deterministic host, obeying the script.
// Returns the process exit code (1 for a broken bundle, 2 for an unreadable script).
int runHeadless(const Options& options);

}  // namespace lectern
