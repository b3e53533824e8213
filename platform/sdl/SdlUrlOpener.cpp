/*
 * Asks SDL to open an address; a failure reaches the log, not the caller.
 */
#include "platform/sdl/SdlUrlOpener.h"

#include <SDL.h>

namespace platform::sdl {

void SdlUrlOpener::open(const std::string& url, const std::string& /*window*/) {
    if (SDL_OpenURL(url.c_str()) != 0)
        _log.line("browser: cannot open " + url + ": " + SDL_GetError());
}

}  // namespace platform::sdl
