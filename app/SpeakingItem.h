#pragma once
#include <functional>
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
    void light(rt::Node& item, rt::Clip& reel);
    void dark();
    // The reel has stopped: its item goes dark.
    void reelStopped(const rt::Clip& reel);
    rt::Node* current() const;
    // Told of every item that lights up.
    void onLight(std::function<void(rt::Node& item)> listener) { _onLight = std::move(listener); }

  private:
    static void show(rt::Node& item, bool lit);
    std::weak_ptr<rt::Node> _item;
    std::weak_ptr<rt::Node> _reel;
    std::function<void(rt::Node&)> _onLight;
};

}  // namespace app
