#include "app/timeline/mcLoop.h"

#include "app/Lectern.h"

namespace app {

mcLoop::mcLoop() {
    addFrameScript(1, [this] {
        stop();
        Lectern::LOOPING = true;
    });
    addFrameScript(2, [this] {
        stop();
        Lectern::LOOPING = false;
    });
}

}  // namespace app
