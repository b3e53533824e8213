#pragma once
#include <string>

#include "platform/common/DataDir.h"

namespace platform::sdl {

// The app's data and cache folders as the platform gives them, callable before the host or any
// SDL subsystem is up (the library is read on a thread of its own ahead of the window). Phones
// take SDL's preference folder and the platform's cache folder; a desktop follows XDG.
// `dataOverride` (the command line's data folder) wins when given.
AppFolders appFolders(const std::string& dataOverride);

}  // namespace platform::sdl
