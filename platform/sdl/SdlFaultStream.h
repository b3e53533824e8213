#pragma once
#include <ostream>

namespace platform::sdl {

// Where the window program's one-line faults go: standard error on a desktop; on Android and
// iOS, which show no standard error (Android discards it), SDL_Log, one call a line, so that each
// fault reaches logcat or the device console whole.
std::ostream& faultStream();

// Whether lines go to the platform's log rather than to standard error.
bool faultsToPlatformLog();

}  // namespace platform::sdl
