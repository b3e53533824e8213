#pragma once
#include "runtime/Clip.h"

namespace app {

// The back control's press feedback: it grows while pressed and returns to its size when the
// pointer is released over it (a release elsewhere leaves it grown until a later release on it).
class BackButton : public rt::Clip {
  public:
    BackButton();
};

}  // namespace app
