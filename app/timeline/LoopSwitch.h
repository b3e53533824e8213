#pragma once
#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// The loop switch: frame 1 shows the loop on, frame 2 off. The reader's tap only lets it play
// on, so the flag follows the frame the switch lands on, one displayed frame after the tap.
class LoopSwitch : public rt::Clip, public AppBound {
  public:
    LoopSwitch();
};

}  // namespace app
