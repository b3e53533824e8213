/*
 * Passes an address through the URL policy and on to SDL; a refusal or failed launch is only
 * logged.
 */
#include "platform/sdl/SdlBrowser.h"

#include <SDL.h>

#include "platform/sdl/UrlPolicy.h"

namespace platform::sdl {

void SdlBrowser::open(const std::string& url, const std::string& window) {
    std::string reason;
    if (!urlAllowed(url, reason)) {
        _log.line("browser: refused " + url + ": " + reason);
        return;
    }
    ExternalEvent e;
    e.kind = ExternalEvent::Kind::Url;
    e.url = url;
    e.window = window;
    // Recorded before the launch, so an address SDL fails to open is still kept.
    if (_recorder) _recorder->external(e);
    if (SDL_OpenURL(url.c_str()) != 0)
        _log.line("browser: cannot open " + url + ": " + SDL_GetError());
}

}  // namespace platform::sdl
