/*
 * Each frame script halts the playhead and writes LOOPING, which SoundReel checks before it
 * repeats a segment.
 */
#include "app/timeline/mcLoop.h"

#include "app/Session.h"

namespace app {

mcLoop::mcLoop() {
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
