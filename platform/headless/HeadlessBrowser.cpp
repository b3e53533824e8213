/*
 * Turns each request to open an address into a Url event for the recorder.
 */
#include "platform/headless/HeadlessBrowser.h"

namespace platform {

void HeadlessBrowser::open(const std::string& url, const std::string& window) {
    ExternalEvent e;
    e.kind = ExternalEvent::Kind::Url;
    e.url = url;
    e.window = window;
    _recorder.external(std::move(e));
}

}  // namespace platform
