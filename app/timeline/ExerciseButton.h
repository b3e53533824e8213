#pragma once
#include "app/AppBound.h"
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace app {

// The exercise button: plays the whole library recording `Excercise`, outside any reel, on the
// channel that `stopAllSound` stops. It stays lit (its `mcLit` halo) while the recording sounds;
// with no reel to stop, it watches the channel each frame and goes dark when the sound ends.
class ExerciseButton : public rt::Clip, public AppBound {
  public:
    ExerciseButton();
    void playHandler(rt::Event& e);
    void addRecordings(std::vector<std::string>& out) const override;

  private:
    void watch();
    int _channel = -1;
};

}  // namespace app
