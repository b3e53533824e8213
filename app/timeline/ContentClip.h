#pragma once
#include <memory>

#include "app/AppBound.h"
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace rt {
class KineticScroller;
}

namespace app {

// The content clip `mcCon`: one frame per page, frame 1 the index with its kinetically
// scrolled list of chapter buttons. Every page from 3 on silences the sound when it shows; the
// last page also sets up its donation button.
class ContentClip : public rt::Clip, public AppBound {
  public:
    ContentClip();
    ~ContentClip() override;

    // How far the index list has moved since the last press on it began (0 where the page has
    // no list).
    int scrolledDistance() const;

    void wireIndexScrolling();
    void downHandler(rt::Event& e);
    void gotoChapter(rt::Event& e);
    void donateHandler(rt::Event& e);

    rt::KineticScroller* scroller() const { return _scroller.get(); }

  private:
    void indexSetUp();
    void arrangeIndex(rt::Node& content);
    void pageScript();
    void centreHeader();
    void clearPageNumber(rt::Node& popup);
    void lastPageScript();
    rt::Node* list() const;

    int _stY = 0;
    bool _dragging = false;
    int _pressX = 0, _pressY = 0;
    // Where the index's drag began, and whether it has shown itself a scroll or a swipe.
    rt::Point _dragFrom;
    bool _dragSettled = false;
    bool _pageScriptsAttached = false;
    std::shared_ptr<rt::KineticScroller> _scroller;
};

}  // namespace app
