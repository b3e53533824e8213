#pragma once
#include <memory>

namespace rt {
class Node;
class Clip;
}  // namespace rt

namespace app {

// The item whose recording plays lights up for as long as it plays: a panel's button shows its
// pressed face, a drill's tile its lit card (`mcLit`). One item at a time; it goes dark when
// all sound stops (another tap, the pause control, a page or screen change) or when its reel
// stops at a segment's end without repeating.
class SpeakingItem {
  public:
    static void light(rt::Node& item, rt::Clip& reel);
    static void dark();
    // The reel has stopped: its item goes dark.
    static void reelStopped(const rt::Clip& reel);
    static rt::Node* current();

  private:
    static void show(rt::Node& item, bool lit);
    static std::weak_ptr<rt::Node> s_item;
    static std::weak_ptr<rt::Node> s_reel;
};

}  // namespace app
