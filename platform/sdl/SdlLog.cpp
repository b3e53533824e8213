/*
 * Writes each line to one of two outputs, chosen anew on every call.
 */
#include "platform/sdl/SdlLog.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl/SdlFaultStream.h"

namespace platform::sdl {

void SdlLog::line(const std::string& text) {
    if (faultsToPlatformLog()) {
        // Passed as an argument, so a % in it prints literally.
        SDL_Log("lectern log: %s", text.c_str());
        return;
    }
    std::fprintf(stderr, "lectern log: %s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace platform::sdl
