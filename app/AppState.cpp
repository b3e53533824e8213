#include "app/AppState.h"

#include "app/Behaviours.h"
#include "app/Lectern.h"
#include "runtime/Library.h"

namespace app {

void registerBehaviours(rt::Registry& registry) {
    registerShell(registry);
    registerSound(registry);
    registerBookmarks(registry);
    registerCredits(registry);
}

StateSnapshot snapshot() {
    StateSnapshot s;
    s.LOOPING = Lectern::LOOPING;
    s.FRAME_STR = Lectern::FRAME_STR;
    s.creditWindow = Lectern::creditWindow != nullptr;
    if (Lectern::arrBookMe) s.arrBookMe = *Lectern::arrBookMe;
    if (Lectern* l = Lectern::getInstance()) {
        s.mainFrame = l->currentFrame();
        s.mainLabel = l->currentFrameLabel();
        if (auto* con = l->child<rt::Clip>("mcCon")) s.page = con->currentFrame();
    }
    return s;
}

void resetProcessState() { Lectern::resetProcessState(); }

}  // namespace app
