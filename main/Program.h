#pragma once
#include "main/Options.h"

namespace lectern {

// What runs the program in a window: the window host linked in (runSdl, main/SdlRun.h) or the
// one loaded as a module (runWindowModule, main/WindowModuleLoader.h). Returns the exit code.
using WindowRun = int (*)(const Options& options);

// The whole `lectern` program: options, then the headless host or the window.
int runProgram(int argc, const char* const* argv, WindowRun runWindow);

}  // namespace lectern
