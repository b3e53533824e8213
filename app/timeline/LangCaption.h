#pragma once
#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// A caption clip with one frame per caption language, each labelled with its code. It shows the
// frame of the app's language from its first frame on and stands still there.
class LangCaption : public rt::Clip, public AppBound {
  public:
    LangCaption();
};

}  // namespace app
