#include "app/timeline/LangCaption.h"

namespace app {

LangCaption::LangCaption() {
    addFrameScript(1, [this] {
        // Stopped first, so that a caption without a frame for the language stands on frame 1
        // instead of cycling through every language.
        stop();
        if (context()) gotoAndStop(context()->language());
    });
}

}  // namespace app
