#pragma once
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// A clip that holds one page's recordings as segments labelled "_1", "_2", ...; frame 1 is the
// idle frame. The playhead is the state of playback: a segment's recording starts on its label
// frame and its end frame carries the end script (the `loopEnd`, `plainEnd` or `alphaEnd` tag).
class SoundReel : public rt::Clip, public AppBound {
  public:
    // `alphabet`: the alphabet reel, whose idle frame also silences everything.
    explicit SoundReel(bool alphabet = false);

    // Sends `reel` to the frame labelled `label` and lets it play, its recording from the start.
    // False, with nothing changed, when the reel has no such label.
    static bool playSegment(rt::Clip& reel, const std::string& label);

  protected:
    void onAction(const std::string& tag, int frame) override;

  private:
    void loopEnd(bool alphabetEnd);

    bool _alphabet;
    // Set while an end script runs: a segment whose label sits on an end frame would otherwise
    // restart itself without end.
    bool _ending = false;
};

}  // namespace app
