#pragma once
#include <memory>
#include <string>

#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace app {

// A tap-to-play panel: each button of its container, named "btn" and a segment number, plays
// that segment of the holder's page reel `mcSound1` and makes it the one the loop repeats. The
// other panels are this one with a different container or an extra step around the tap.
class auuclip : public rt::Clip {
  public:
    auuclip();
    void playBtnHandler(rt::Event& e);

  protected:
    explicit auuclip(std::string container);
    // Whether a tap is acted on at all; a dropped tap silences nothing.
    virtual bool acceptTap() { return true; }
    // Runs once the segment has been started, before it becomes the one chosen last.
    virtual void afterStart() {}
    rt::Node* holder() const { return parents.lock().get(); }

    // The clip that holds the panel, taken at set-up.
    std::weak_ptr<rt::Node> parents;

  private:
    void setUp();
    std::string _container;
};

}  // namespace app
