#include "app/timeline/CloseClip.h"

#include "platform/Services.h"

namespace app {

CloseClip::CloseClip() {
    addFrameScript(1, [this] {
        addEventListener(rt::EventType::Click, "CloseClip.exit", [](rt::Event&) {
            if (platform::Device* d = platform::services().device) d->exitApp();
        });
    });
}

}  // namespace app
