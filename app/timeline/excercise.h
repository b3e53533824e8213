#pragma once
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace app {

// The exercise button: plays the whole library recording `Excercise`, outside any reel, on the
// channel that `stopAllSound` stops.
class excercise : public rt::Clip {
  public:
    excercise();
    void playHandler(rt::Event& e);
    void addRecordings(std::vector<std::string>& out) const override;
};

}  // namespace app
