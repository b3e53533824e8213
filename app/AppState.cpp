#include "app/AppState.h"

#include "app/Lectern.h"
#include "app/Session.h"
#include "runtime/Stage.h"

namespace app {

StateSnapshot snapshot(const rt::Stage& stage) {
    StateSnapshot s;
    Session* session = stage.root() ? Session::of(*stage.root()) : nullptr;
    if (!session) return s;
    s.LOOPING = session->LOOPING;
    s.FRAME_STR = session->FRAME_STR;
    s.creditWindow = session->creditWindow != nullptr;
    if (session->arrBookMe) s.arrBookMe = *session->arrBookMe;
    if (Lectern* l = session->getInstance()) {
        s.mainFrame = l->currentFrame();
        s.mainLabel = l->currentFrameLabel();
        if (auto* con = l->child<rt::Clip>("mcCon")) s.page = con->currentFrame();
    }
    return s;
}

}  // namespace app
