#include "app/timeline/CloseClip.h"

#include "platform/Services.h"

namespace app {

CloseClip::CloseClip() {
    addFrameScript(1, [this] {
        addEventListener(rt::EventType::Click, "CloseClip.exit", [this](rt::Event&) {
            if (platform::Device* d = context() ? context()->services().device : nullptr)
                d->exitApp();
        });
    });
}

}  // namespace app
