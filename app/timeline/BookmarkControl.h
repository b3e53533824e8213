#pragma once
#include <memory>
#include <string>

#include "app/AppBound.h"
#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace rt {
class KineticScroller;
class Shape;
}  // namespace rt

namespace app {

// The bookmark control `mcBookMe` of the content clip: the marker `mcBookMark` for the current
// page (standing on "gray" or "red"), the button `btnBookmarks` and the window `mcWinBookList`
// with its list clip `mcCon` of `BarBgBookRow` rows and its add, remove and close buttons.
class BookmarkControl : public rt::Clip, public AppBound {
  public:
    BookmarkControl();
    ~BookmarkControl() override;

    // The rows' column starts this far down the list clip.
    static constexpr double kFirstRowY = 162;

    // The content clip (the control's parent) and the page the per-frame check saw last, 0
    // for none.
    rt::Clip* book = nullptr;
    int shownPage = 0;

    void setUpFlags();
    void clickHandler(rt::Event& e);
    void flipMarkerAndSave();
    void showBookListHandler(rt::Event& e);
    void closeHandler(rt::Event& e);
    void addBookmarkHandler(rt::Event& e);
    void removeBookmarkHandler(rt::Event& e);
    void refreshWindow();
    void openPageHandler(rt::Event& e);
    void deleteBookmarkHandler(rt::Event& e);
    // Brings back the bookmark deleted last, while its undo stands.
    void undoHandler(rt::Event& e);

    // How long a deleted bookmark can be brought back.
    static constexpr double kUndoMs = 5000;

    const std::shared_ptr<rt::KineticScroller>& scroller() const { return _scroller; }

  private:
    void setUp();
    void checkMarker();
    void showScrollBar();
    void showUndo(bool shown);
    // Ends the offer to undo; the deletion is on disk already.
    void endUndo();
    void setUpListScrolling(rt::Clip* list);
    rt::Clip* marker() const;
    rt::Clip* window() const;
    rt::Clip* list() const;
    rt::Node* windowChild(const char* name) const;
    // A click handler that runs `method` while this control lives.
    rt::Handler handler(void (BookmarkControl::*method)(rt::Event&));
    std::string listenerKey(const char* what) const;

    // The app the control was set up in (null before): it outlives the control, whose
    // destructor may run after it has left the tree.
    AppContext* _app = nullptr;
    bool _setUp = false;
    bool _mouseOver = false;
    int _undoSerial = 0;
    // The page the undo would bring back (0: none offered).
    int _undoPage = 0;
    // The undo bar's own words, before the page is added to them.
    std::string _removedText;
    // Shows how far the list is scrolled, when it holds more than its view.
    std::shared_ptr<rt::Shape> _scrollBar;
    double _listTop = 0, _barY = -1, _barH = -1;
    std::shared_ptr<rt::KineticScroller> _scroller;
};

}  // namespace app
