#pragma once
#include <memory>

#include "app/AppBound.h"
#include "runtime/Clip.h"

namespace rt {
class KineticScroller;
}

namespace app {

// The more-apps strip's container: its content `mcApps` scrolls sideways under the window
// `mcMask` with one kinetic scroller. Shown only on iOS; elsewhere it is hidden but its list is
// still loaded and built.
class MoreAppsStrip : public rt::Clip, public AppBound {
  public:
    static constexpr const char* kSymbol = "mcAppWithMask";
    static constexpr double MASK_WIDTH = 750;
    static constexpr double MASK_HEIGHT = 158;
    static constexpr double kStartPercent = 25;

    MoreAppsStrip();
    ~MoreAppsStrip() override;

    bool dragging() const { return _dragging; }
    rt::KineticScroller* scroller() const { return _scroller.get(); }

  protected:
    void onAddedToStage() override;

  private:
    void firstFrame();
    void wireScroller();

    bool _dragging = false;
    std::shared_ptr<rt::KineticScroller> _scroller;
};

}  // namespace app
