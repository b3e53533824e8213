#pragma once

namespace rt {
class Registry;
}

namespace app {

// Each subsystem registers its behaviour classes (by symbol or class name).
void registerShell(rt::Registry& registry);      // document class, controls, reader, dialog
void registerSound(rt::Registry& registry);      // reels, panels, drills, loop, exercise
void registerBookmarks(rt::Registry& registry);  // bookmark control, caption clips
void registerCredits(rt::Registry& registry);    // overlay, strip, links, donation form

}  // namespace app
