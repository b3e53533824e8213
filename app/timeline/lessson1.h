#pragma once
#include "app/timeline/auuclip.h"

namespace app {

// A tap-to-play panel over a scrolling list: a release after the holder's content has moved
// more than a few units was a scroll, not a choice.
class lessson1 : public auuclip {
  public:
    lessson1();

  protected:
    bool acceptTap() override;
};

}  // namespace app
