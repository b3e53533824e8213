#include "app/timeline/LoopSwitch.h"

#include "app/Session.h"

namespace app {

LoopSwitch::LoopSwitch() {
    addFrameScript(1, [this] {
        stop();
        if (Session* session = Session::of(*this)) session->LOOPING = true;
    });
    addFrameScript(2, [this] {
        stop();
        if (Session* session = Session::of(*this)) session->LOOPING = false;
    });
}

}  // namespace app
