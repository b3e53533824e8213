#pragma once
#include <memory>
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace app {

// A tap-to-play panel: each button of its container, named "btn" and a segment number, plays
// that segment of the holder's page reel `mcSound1` and makes it the one the loop repeats. The
// panels of the book differ only in what their layout says.
class TapPanel : public rt::Clip, public AppBound {
  public:
    struct Layout {
        // The child that holds the buttons.
        std::string container = "btnCon1";
        // The panel lies over a scrolling list: a release after the holder's content has moved
        // more than a few units was a scroll, not a choice, and silences nothing.
        bool overScrollingList = false;
        // A tap also rewinds the holder's second reel `mcSound2`.
        bool rewindsSecondReel = false;
    };

    TapPanel() : TapPanel(Layout{}) {}
    explicit TapPanel(Layout layout);

    const Layout& layout() const { return _layout; }
    void playHandler(rt::Event& e);
    // Makes each button of `buttons` play its segment; a container that brings in new buttons
    // (a page's next view) calls it again.
    void listenTo(rt::Node& buttons);

  private:
    void setUp();
    bool acceptTap() const;
    rt::Node* holder() const { return _holder.lock().get(); }

    Layout _layout;
    // The clip that holds the panel, taken at set-up.
    std::weak_ptr<rt::Node> _holder;
};

}  // namespace app
