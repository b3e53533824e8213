#pragma once
#include "main/Options.h"

namespace lectern {

// The program in the window (platform/sdl's host with the target platform's services). When
// `options.script` is set it runs the automation commands against the real window (see
// main/ScriptHost.h, main/Driver.h). Returns the process exit code.
int runSdl(const Options& options);

}  // namespace lectern
