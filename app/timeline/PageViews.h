#pragma once
#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace app {

// The cards of a page too full for one screen, shared among views: each view is a frame of the
// button container, and the control `btnView` on every frame turns to the next (from the last,
// back to the first). The page's panel lends the new view's buttons their segments, so every
// card plays its own whatever view it stands in. Entering the page makes the container anew,
// so the first view is the one a child meets.
class PageViews : public rt::Clip, public AppBound {
  public:
    PageViews();

    void showNext();

  private:
    void enterView();
};

}  // namespace app
