#pragma once
#include "main/Options.h"

// The window host as a module of its own (lectern-window.so), which a desktop program with the
// headless host loads only when it opens a window: so the headless program never loads SDL2,
// SDL2_mixer and the libraries they bring.

// The module's one entry, found by its name.
extern "C" int lectern_window_run(const lectern::Options* options);

namespace lectern {

inline constexpr const char* kWindowModuleFile = "lectern-window.so";
inline constexpr const char* kWindowModuleEntry = "lectern_window_run";

// Loads the module from beside the program (the build tree) or from ../lib/lectern (installed)
// and runs the program in the window. A module that is missing or cannot be loaded is one line
// on standard error and exit code 1; so is one that someone other than root or the program's
// owner could have put or changed there (its file or its folder writable by other users).
int runWindowModule(const Options& options);

}  // namespace lectern
