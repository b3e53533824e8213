/*
 * Wires its click on frame 1 and looks up the session only when clicked; without a session or
 * device nothing happens.
 */
#include "app/timeline/CloseClip.h"

#include "app/Session.h"

namespace app {

CloseClip::CloseClip() {
    addFrameScript(1, [this] {
        addEventListener(rt::EventType::Click, "CloseClip.exit", [this](rt::Event&) {
            Session* session = Session::of(*this);
            if (platform::Device* d = session ? session->services.device : nullptr) d->exitApp();
        });
    });
}

}  // namespace app
