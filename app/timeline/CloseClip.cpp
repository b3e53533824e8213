#include "app/timeline/CloseClip.h"

#include "platform/Services.h"

namespace app {

CloseClip::CloseClip() {
    addFrameScript(1, [this] {
        platform::Device* d = context() ? context()->services().device : nullptr;
        // iOS apps may not end themselves, and a returned SDL_main leaves a dead screen there.
        if (d && d->platformKind() == "iOS") {
            setVisible(false);
            return;
        }
        addEventListener(rt::EventType::Click, "CloseClip.exit", [this](rt::Event&) {
            if (platform::Device* device = context() ? context()->services().device : nullptr)
                device->exitApp();
        });
    });
}

}  // namespace app
