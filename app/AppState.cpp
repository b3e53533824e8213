/*
 * Reads an app's state, or retries its failed bookmark save, from the stage alone: both functions
 * reach the session through a root that is a Lectern.
 */
#include "app/AppState.h"

#include "app/Lectern.h"
#include "app/Session.h"
#include "runtime/Stage.h"

namespace app {

StateSnapshot snapshot(const rt::Stage& stage) {
    StateSnapshot s;
    // The automation looks at an app from outside, by its display: the root is its main timeline.
    const auto* main = dynamic_cast<const Lectern*>(stage.root());
    if (!main) return s;
    const Session* session = &main->session();
    s.LOOPING = session->sound.looping;
    s.FRAME_STR = session->sound.segment;
    s.creditWindow = session->creditWindow != nullptr;
    // Unset before the flags are set up; a held removal already shows false here while saves keep
    // it true.
    if (const std::vector<bool>* flags = session->bookmarks.flags()) s.arrBookMe = *flags;
    if (Lectern* l = session->getInstance()) {
        s.mainFrame = l->currentFrame();
        s.mainLabel = l->currentFrameLabel();
        if (auto* con = l->child<rt::Clip>("mcCon")) s.page = con->currentFrame();
    }
    return s;
}

void finishPendingSaves(const rt::Stage& stage) {
    const auto* main = dynamic_cast<const Lectern*>(stage.root());
    if (!main) return;
    BookmarkStore& bookmarks = main->session().bookmarks;
    // Pending only after a failed flush, so otherwise nothing is written.
    if (bookmarks.savePending()) bookmarks.saveToDisk();
}

}  // namespace app
