#pragma once
#include "main/Options.h"

namespace lectern {

// The window host's entry point, defined in platform/sdl/. When `options.script` is set it
// runs the automation commands against the real window (see main/ScriptHost.h, main/Driver.h).
// Returns the process exit code.
int runSdl(const Options& options);

}  // namespace lectern
