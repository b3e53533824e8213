#pragma once
#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// The exit control: a click ends the app at once, from either screen. Nothing needs saving,
// since every bookmark change has been written already. Not shown where the platform ends apps
// itself (iOS).
class CloseClip : public rt::Clip, public AppBound {
  public:
    CloseClip();
};

}  // namespace app
