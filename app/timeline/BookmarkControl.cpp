#include "app/timeline/BookmarkControl.h"

#include <algorithm>

#include "app/BookmarkStore.h"
#include "app/Constants.h"
#include "app/timeline/BookmarkRow.h"
#include "runtime/KineticScroller.h"
#include "runtime/Library.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace app {

namespace {

constexpr const char* kGray = "gray";
constexpr const char* kRed = "red";
// The list's view: five rows and most of a sixth, which shows that there is more.
constexpr double kListViewHeight = 640;
// The scroll bar beside the rows, inside the window's panel.
constexpr double kBarX = 716, kBarW = 8;

// The list's window onto its rows, and how the scroller moves it.
rt::KineticScroller::Config listScrolling() {
    rt::KineticScroller::Config c;
    c.axis = rt::KineticScroller::Axis::Vertical;
    c.viewportWidth = 750;
    c.viewportHeight = kListViewHeight;
    // The rows begin this far below the list's origin; the view begins with them.
    c.viewportY = BookmarkControl::kFirstRowY;
    c.holdDistance = 10;
    c.ease = rt::Ease::ExpoOut;
    c.durationMs = 500;
    c.stickToEdges = false;
    return c;
}

BookmarkRow* rowOf(const rt::Event& e) {
    return e.currentTarget ? dynamic_cast<BookmarkRow*>(e.currentTarget->parent()) : nullptr;
}

}  // namespace

BookmarkControl::BookmarkControl() {
    addFrameScript(1, [this] { setUp(); });
}

BookmarkControl::~BookmarkControl() = default;

rt::Clip* BookmarkControl::marker() const { return child<rt::Clip>("mcBookMark"); }
rt::Clip* BookmarkControl::window() const { return child<rt::Clip>("mcWinBookList"); }
rt::Clip* BookmarkControl::list() const {
    rt::Clip* w = window();
    return w ? w->child<rt::Clip>("mcCon") : nullptr;
}
rt::Node* BookmarkControl::windowChild(const char* name) const {
    rt::Clip* w = window();
    return w ? w->childByName(name) : nullptr;
}

rt::Handler BookmarkControl::handler(void (BookmarkControl::*method)(rt::Event&)) {
    std::weak_ptr<BookmarkControl> weak = std::static_pointer_cast<BookmarkControl>(self());
    return [weak, method](rt::Event& e) {
        if (auto control = weak.lock()) ((*control).*method)(e);
    };
}

std::string BookmarkControl::listenerKey(const char* what) const {
    // Stage-wide listeners are keyed per control, so a second control does not replace the first.
    return std::string("mcBookMe.") + what + "." + std::to_string(serial());
}

void BookmarkControl::setUp() {
    // The frame-1 script runs again if the control's own timeline wraps; set-up is once.
    if (_setUp) return;
    // A control outside any app has no flags to show.
    _app = context();
    if (!_app) return;
    _setUp = true;
    _mouseOver = false;
    setUpListScrolling(list());
    book = parentClip();
    setUpFlags();
    shownPage = 0;
    if (rt::Clip* m = marker())
        m->addEventListener(rt::EventType::Click, "clickHandler",
                            handler(&BookmarkControl::clickHandler));
    if (rt::Clip* w = window()) w->setVisible(false);
    auto wire = [this](rt::Node* node, const char* key,
                       void (BookmarkControl::*method)(rt::Event&)) {
        if (node) node->addEventListener(rt::EventType::Click, key, handler(method));
    };
    wire(childByName("btnBookmarks"), "showBookListHandler", &BookmarkControl::showBookListHandler);
    wire(windowChild("btnCloseBookMarkWin"), "closeHandler", &BookmarkControl::closeHandler);
    wire(windowChild("btnRemoveBookmark"), "removeBookmarkHandler",
         &BookmarkControl::removeBookmarkHandler);
    wire(windowChild("btnAddBookMark"), "addBookmarkHandler", &BookmarkControl::addBookmarkHandler);
    if (rt::Node* undo = windowChild("mcUndo")) {
        wire(undo->childByName("btnUndo"), "undoHandler", &BookmarkControl::undoHandler);
        undo->setVisible(false);
        if (auto* said = undo->child<rt::TextField>("txtRemoved")) _removedText = said->text();
    }
}

void BookmarkControl::setUpFlags() {
    if (!_app) return;
    // Without the content clip there is no page count, and matching the stored list to zero
    // pages would throw every bookmark away.
    if (!book) {
        _app->log("bookmarks: the bookmark control has no content clip");
        return;
    }
    _app->bookmarks().setUpFlags(book->totalFrames(), _app->settings().SHARED_OBJ_NAME);
    if (rt::Stage* st = stage()) {
        std::weak_ptr<BookmarkControl> weak = std::static_pointer_cast<BookmarkControl>(self());
        st->addEnterFrame(listenerKey("marker"), weak, [weak] {
            if (auto control = weak.lock()) control->checkMarker();
        });
    }
}

void BookmarkControl::showScrollBar() {
    rt::Clip* w = window();
    rt::Clip* rows = list();
    if (!w || !rows) return;
    if (!_scrollBar) {
        _scrollBar = std::make_shared<rt::Shape>();
        _scrollBar->setName("scrollBar");
        _scrollBar->setMouseEnabled(false);
    }
    if (_scrollBar->parent() != w) w->addChild(_scrollBar);
    const double content = rows->height();
    const bool more = content > kListViewHeight + 1;
    if (_scrollBar->visible() != more) _scrollBar->setVisible(more);
    if (!more || !_scroller) return;
    // The view's top in the window, where the first row starts at 0 %.
    const double top = _listTop + kFirstRowY;
    const double length = std::max(kBarW * 4, kListViewHeight * kListViewHeight / content);
    const double along = std::clamp(_scroller->positionPercent(), 0.0, 100.0) / 100;
    rt::ShapeItem bar;
    bar.x = kBarX;
    bar.y = top + along * (kListViewHeight - length);
    bar.w = kBarW;
    bar.h = length;
    bar.r = kBarW / 2;
    bar.fill.kind = rt::Paint::Kind::Solid;
    rt::Color::parse("#8a5a1ccc", bar.fill.color);
    if (_barY != bar.y || _barH != bar.h) {
        _barY = bar.y;
        _barH = bar.h;
        _scrollBar->setItems({bar});
    }
}

void BookmarkControl::checkMarker() {
    if (!book) return;
    if (rt::Clip* w = window(); w && w->visible()) showScrollBar();
    // However the window was closed, a deletion it still offered to undo is now meant.
    if (rt::Clip* w = window(); w && !w->visible() && _undoPage) endUndo();
    // Not only when the page changes: a page turned while the marker was still moving, or a
    // flag changed under a moving marker, would leave it standing on the wrong label. Whenever
    // it stands still it is brought to the flag of the page shown.
    int page = book->currentFrame();
    shownPage = page;
    rt::Clip* m = marker();
    if (!m) return;
    bool flagged = _app->bookmarks().flag(page);
    std::string label = m->currentFrameLabel();
    if ((!flagged && label == kRed) || (flagged && label == kGray)) m->play();
}

void BookmarkControl::clickHandler(rt::Event&) {
    if (!_app) return;
    // The marker's label decides, not the flag: while the marker moves, a tap changes nothing.
    rt::Clip* m = marker();
    // A tap before the per-frame check has seen the page (turned in this frame, or the control
    // made in it) is for the page shown: the marker still stands for the page before, or for
    // none, and acting on it would change another page's flag.
    if (int shown = book ? book->currentFrame() : shownPage; shown != shownPage) {
        shownPage = shown;
        if (m) m->gotoAndStop(_app->bookmarks().flag(shown) ? kRed : kGray);
    }
    std::string label = m ? m->currentFrameLabel() : std::string();
    if (label == kGray) {
        _app->bookmarks().setFlag(shownPage, true);
        flipMarkerAndSave();
    } else if (label == kRed) {
        _app->bookmarks().setFlag(shownPage, false);
        flipMarkerAndSave();
    }
    refreshWindow();
}

void BookmarkControl::flipMarkerAndSave() {
    if (rt::Clip* m = marker()) m->play();
    if (_app) _app->bookmarks().saveToDisk();
}

void BookmarkControl::showBookListHandler(rt::Event&) {
    if (rt::Clip* w = window()) w->setVisible(!w->visible());
    refreshWindow();
    // Opening or closing, the window changes what stands under the finger.
    if (_app) _app->holdTaps();
}

void BookmarkControl::closeHandler(rt::Event&) {
    if (rt::Clip* w = window()) w->setVisible(false);
    if (_app) _app->holdTaps();
}

void BookmarkControl::addBookmarkHandler(rt::Event& e) {
    rt::Node* add = windowChild("btnAddBookMark");
    rt::Node* remove = windowChild("btnRemoveBookmark");
    if (add) add->setVisible(!add->visible());
    if (remove) remove->setVisible(!remove->visible());
    clickHandler(e);
}

void BookmarkControl::removeBookmarkHandler(rt::Event& e) { addBookmarkHandler(e); }

void BookmarkControl::refreshWindow() {
    if (!_app) return;
    const BookmarkStore& store = _app->bookmarks();
    bool flagged = store.flag(shownPage);
    if (rt::Node* add = windowChild("btnAddBookMark")) add->setVisible(!flagged);
    if (rt::Node* remove = windowChild("btnRemoveBookmark")) remove->setVisible(flagged);

    rt::Clip* rows = list();
    if (!rows) return;
    // The list is thrown away and rebuilt from the flags, never patched.
    rows->removeAllChildren();
    const rt::Library* lib = library();
    if (!lib) return;
    int pages = store.pageCount();
    for (int k = 1; k <= pages; ++k) {
        if (!store.flag(k)) continue;
        std::shared_ptr<rt::Clip> made = lib->instantiateClip("BarBgBookRow");
        auto row = std::dynamic_pointer_cast<BookmarkRow>(made);
        if (!row) return;
        // Measured before the row joins, so rows stack without gaps whatever the row symbol's
        // registration point.
        row->setX(0);
        row->setY(kFirstRowY + rows->height());
        rows->addChild(row);
        row->enterFirstFrame();
        if (auto* text = row->child<rt::TextField>("txtPageNumber"))
            text->setText(std::to_string(k));
        // The content clip carries each page's title, so a row says which page it stands for.
        if (auto* title = row->child<rt::TextField>("txtPageTitle"))
            title->setText(book ? book->prop("title" + std::to_string(k)) : std::string());
        row->page = k;
        if (rt::Node* open = row->childByName("btnOpen"))
            open->addEventListener(rt::EventType::Click, "openPageHandler",
                                   handler(&BookmarkControl::openPageHandler));
        if (rt::Node* del = row->childByName("btnDeleteBook"))
            del->addEventListener(rt::EventType::Click, "deleteBookBarkHandler",
                                  handler(&BookmarkControl::deleteBookmarkHandler));
    }
}

void BookmarkControl::openPageHandler(rt::Event& e) {
    BookmarkRow* row = rowOf(e);
    if (!row) return;
    int page = row->page;
    if (rt::Clip* w = window()) w->setVisible(false);
    if (book) book->gotoAndStop(page);
    if (_app) _app->refreshPage();
}

void BookmarkControl::deleteBookmarkHandler(rt::Event& e) {
    BookmarkRow* row = rowOf(e);
    if (!row || !_app) return;
    BookmarkStore& store = _app->bookmarks();
    int page = row->page;
    store.setFlag(page, false);
    // Written at once, as the undo will be: whenever the app is killed, the disk holds what the
    // child last saw.
    int serial = ++_undoSerial;
    _undoPage = 0;
    if (rt::Node* undo = windowChild("mcUndo")) {
        _undoPage = page;
        // Which one went, so that the child knows what Undo brings back.
        if (auto* said = undo->child<rt::TextField>("txtRemoved"))
            said->setText(_removedText + " Page " + std::to_string(page) + ".");
        showUndo(true);
    }
    if (rt::Stage* st = stage(); st && _undoPage == page) {
        std::weak_ptr<BookmarkControl> weak = std::static_pointer_cast<BookmarkControl>(self());
        st->setTimeout(kUndoMs, weak, [weak, serial] {
            auto control = weak.lock();
            if (control && control->_undoSerial == serial) control->endUndo();
        });
    }
    rt::Clip* m = marker();
    if (page == shownPage && m && m->currentFrameLabel() == kRed) {
        flipMarkerAndSave();
    } else {
        store.saveToDisk();
    }
    refreshWindow();
    // The rows below have moved up: the next one's delete now stands under the finger.
    _app->holdTaps();
}

void BookmarkControl::undoHandler(rt::Event&) {
    if (!_app) return;
    int page = _undoPage;
    endUndo();
    if (!page) return;
    _app->bookmarks().setFlag(page, true);
    rt::Clip* m = marker();
    // Straight to red, even if the marker is still on its way to gray.
    if (page == shownPage && m) m->gotoAndStop(kRed);
    _app->bookmarks().saveToDisk();
    refreshWindow();
}

void BookmarkControl::endUndo() {
    ++_undoSerial;
    _undoPage = 0;
    showUndo(false);
}

void BookmarkControl::showUndo(bool shown) {
    if (rt::Node* undo = windowChild("mcUndo")) undo->setVisible(shown);
}

void BookmarkControl::setUpListScrolling(rt::Clip* rows) {
    rt::Stage* st = stage();
    if (!rows || !st) return;
    std::weak_ptr<BookmarkControl> weak = std::static_pointer_cast<BookmarkControl>(self());
    rows->addEventListener(rt::EventType::PointerDown, "listDown", [weak](rt::Event& e) {
        auto control = weak.lock();
        if (!control || control->_mouseOver || !control->_scroller) return;
        control->_scroller->startDrag(e.stageX, e.stageY);
        control->_mouseOver = true;
    });
    rows->addEventListener(rt::EventType::PointerMove, "listMove", [weak](rt::Event& e) {
        auto control = weak.lock();
        if (control && control->_mouseOver && control->_scroller)
            control->_scroller->drag(e.stageX, e.stageY);
    });
    rows->addEventListener(rt::EventType::Wheel, "listWheel", [weak](rt::Event& e) {
        auto control = weak.lock();
        if (control && control->_scroller) control->_scroller->wheel(e.wheel);
    });
    st->addEventListener(
        rt::EventType::PointerUp, listenerKey("listUp"),
        [weak](rt::Event&) {
            auto control = weak.lock();
            if (!control || !control->_scroller) return;
            control->_scroller->fling();
            control->_mouseOver = false;
        },
        weak);
    _listTop = rows->y();
    if (!_scroller) _scroller = rt::KineticScroller::create(*st);
    _scroller->setContent(rows->self(), listScrolling());
    _scroller->setPositionPercent(0, false);
}

}  // namespace app
