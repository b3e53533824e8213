/*
 * Each of the two frames stops the playhead and writes its own state into the shared sound state.
 */
#include "app/timeline/LoopSwitch.h"

#include "app/SoundState.h"

namespace app {

LoopSwitch::LoopSwitch() {
    addFrameScript(1, [this] {
        stop();
        if (context()) context()->sound().looping = true;
    });
    addFrameScript(2, [this] {
        stop();
        if (context()) context()->sound().looping = false;
    });
}

}  // namespace app
