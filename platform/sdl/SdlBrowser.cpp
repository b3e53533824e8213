/*
 * Checks each address before the opener sees it; a refusal shows only in the log, as open()
 * returns nothing.
 */
#include "platform/sdl/SdlBrowser.h"

#include "platform/sdl/UrlPolicy.h"

namespace platform::sdl {

void SdlBrowser::open(const std::string& url, const std::string& window) {
    std::string reason;
    if (!urlAllowed(url, reason)) {
        _log.line("browser: refused " + url + ": " + reason);
        return;
    }
    _opener.open(url, window);
}

}  // namespace platform::sdl
