#include "app/timeline/LangCaption.h"

#include "app/Session.h"

namespace app {

LangCaption::LangCaption() {
    addFrameScript(1, [this] {
        // Stopped first, so that a caption without a frame for the language stands on frame 1
        // instead of cycling through every language.
        stop();
        if (Session* session = Session::of(*this)) gotoAndStop(session->lang);
    });
}

}  // namespace app
