#pragma once

namespace rt {
class Registry;
}

namespace app {

class Session;

// Each subsystem registers its behaviour classes (by symbol or class name).
// The document class on `session`, the controls, the reader and the dialog.
void registerShell(rt::Registry& registry, Session& session);
void registerSound(rt::Registry& registry);      // reels, panels, drills, loop, exercise
void registerBookmarks(rt::Registry& registry);  // bookmark control, caption clips
void registerCredits(rt::Registry& registry);    // overlay, strip, links, donation form

}  // namespace app
