#pragma once
#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// The exit control: a click ends the app at once, from either screen. Nothing needs saving,
// since every bookmark change has been written already.
class CloseClip : public rt::Clip, public AppBound {
  public:
    CloseClip();
};

}  // namespace app
