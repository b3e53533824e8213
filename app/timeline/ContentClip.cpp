#include "app/timeline/ContentClip.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/KineticScroller.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace app {

namespace {
constexpr double kScrollDelayMs = 50;
constexpr int kDragSlop = 50;
// How far the finger moves before the index follows it.
constexpr double kScrollHold = 10;
const char* const kChapterPrefix = "btn_";
constexpr double kPageCentre = 375;
constexpr double kNumberClearance = 8;
constexpr double kHeadingDrop = 24;

int whole(double v) { return rt::wholeUnits(v); }
}  // namespace

ContentClip::ContentClip() {
    addFrameScript(1, [this] { indexSetUp(); });
}

ContentClip::~ContentClip() = default;

rt::Node* ContentClip::list() const { return childByName("clip"); }

void ContentClip::indexSetUp() {
    // The page count is known only once the clip is bound to its symbol, which is before its
    // first frame shows.
    if (!_pageScriptsAttached) {
        _pageScriptsAttached = true;
        int last = totalFrames();
        if (last >= 2) addFrameScript(2, [this] { centreHeader(); });
        for (int f = 3; f < last; ++f) addFrameScript(f, [this] { pageScript(); });
        if (last >= 3) addFrameScript(last, [this] { lastPageScript(); });
    }
    stop();
    if (context()) context()->stopAllSound();
    _stY = 0;
    _dragging = false;
    _pressX = _pressY = 0;
    if (rt::Node* mask = childByName("mcMask")) mask->setVisible(false);
    if (rt::Node* content = list()) arrangeIndex(*content);
    if (rt::Node* content = list())
        if (rt::Node* buttons = content->childByName("mcBtnCon"))
            for (const auto& button : buttons->children()) {
                button->addEventListener(rt::EventType::PointerDown, "downHandler",
                                         [this](rt::Event& e) { downHandler(e); });
                button->addEventListener(rt::EventType::Click, "gotoChapter",
                                         [this](rt::Event& e) { gotoChapter(e); });
            }
    if (rt::Stage* s = stage())
        s->setTimeout(kScrollDelayMs, weak(), [this] { wireIndexScrolling(); });
}

// The hint on how to use the list is read before the list, not found at its end; the heading's
// marks keep clear of the top bar above it.
void ContentClip::arrangeIndex(rt::Node& content) {
    rt::Node* buttons = content.childByName("mcBtnCon");
    if (!buttons) return;
    const double listTop = buttons->boundsInParent().y;
    std::vector<rt::TextField*> heading, hints;
    for (const auto& node : content.children())
        if (auto* text = dynamic_cast<rt::TextField*>(node.get()))
            (text->y() < listTop ? heading : hints).push_back(text);
    // Once arranged, the list has no hint below it.
    if (hints.empty()) return;
    double below = 0;
    for (rt::TextField* text : heading) {
        text->setY(text->y() + kHeadingDrop);
        below = std::max(below, text->y() + text->height());
    }
    double hintsHeight = 0;
    for (rt::TextField* text : hints) {
        text->setY(below + hintsHeight);
        hintsHeight += text->height();
    }
    buttons->setY(buttons->y() + kHeadingDrop + hintsHeight);
}

void ContentClip::wireIndexScrolling() {
    rt::Node* content = list();
    rt::Stage* s = stage();
    if (!content || !s) return;
    content->addEventListener(rt::EventType::PointerDown, "ContentClip.dragStart",
                              [this](rt::Event& e) {
                                  if (_dragging || !_scroller) return;
                                  _scroller->startDrag(e.stageX, e.stageY);
                                  _dragging = true;
                                  _dragFrom = {e.stageX, e.stageY};
                                  _dragSettled = false;
                                  if (rt::Node* c = list()) _stY = whole(std::abs(c->y()));
                              });
    content->addEventListener(rt::EventType::PointerMove, "ContentClip.drag", [this](rt::Event& e) {
        if (!_dragging || !_scroller) return;
        // Which gesture this is shows once the finger has left the hold: mostly sideways is a
        // page turn, taken at the same angle as on a lesson page, and the list stays put.
        if (!_dragSettled) {
            const double dx = std::abs(e.stageX - _dragFrom.x),
                         dy = std::abs(e.stageY - _dragFrom.y);
            if (std::max(dx, dy) < kScrollHold) return;
            _dragSettled = true;
            if (dx > dy) {
                _dragging = false;
                return;
            }
        }
        _scroller->drag(e.stageX, e.stageY);
    });
    content->addEventListener(rt::EventType::Wheel, "ContentClip.wheel", [this](rt::Event& e) {
        if (_scroller) _scroller->wheel(e.wheel);
    });
    // Every release anywhere ends the drag; the key is this clip's own, since each visit to the
    // reader makes a new content clip.
    s->addEventListener(
        rt::EventType::PointerUp, "ContentClip.fling." + std::to_string(serial()),
        [this](rt::Event&) {
            if (_scroller) _scroller->fling();
            _dragging = false;
        },
        weak());
    if (!_scroller) _scroller = rt::KineticScroller::create(*s);
    rt::KineticScroller::Config config;
    config.axis = rt::KineticScroller::Axis::Vertical;
    config.viewportWidth = 750;
    config.viewportHeight = 1334;
    config.ease = rt::Ease::ExpoOut;
    config.durationMs = 500;
    config.holdDistance = kScrollHold;
    config.stickToEdges = false;
    _scroller->setContent(content->self(), config);
    _scroller->setPositionPercent(0);
}

int ContentClip::scrolledDistance() const {
    rt::Node* content = list();
    if (!content) return 0;
    return std::abs(_stY - whole(std::abs(content->y())));
}

void ContentClip::downHandler(rt::Event& e) {
    _pressX = whole(e.stageX);
    // This is the list's y, not the pointer's: gotoChapter uses it to see whether the list has
    // scrolled under the press.
    if (rt::Node* content = list()) _pressY = whole(content->y());
}

void ContentClip::gotoChapter(rt::Event& e) {
    rt::Node* content = list();
    rt::Node* button = e.currentTarget;
    if (!content || !button) return;
    int dx = std::abs(_pressX - whole(e.stageX));
    int dy = std::abs(_pressY - whole(content->y()));
    // A press that moved the pointer or the list this far was a drag, not a choice.
    if (dx > kDragSlop || dy > kDragSlop) return;
    std::string key = button->name();
    if (auto at = key.find(kChapterPrefix); at != std::string::npos)
        key.erase(at, std::char_traits<char>::length(kChapterPrefix));
    gotoAndStop("_" + key);
    if (context()) context()->refreshPage();
}

void ContentClip::pageScript() {
    stop();
    if (context()) context()->stopAllSound();
    centreHeader();
}

// A page's title and instruction are set in the room beside the bookmark control, so centred in
// it they stand off the page's middle, under art that is centred on the page. Each moves towards
// the middle as far as it stays in that room.
void ContentClip::centreHeader() {
    rt::Node* control = childByName("mcBookMe");
    if (!control) return;
    const rt::Rect beside = control->boundsInParent();
    for (const auto& child : children()) {
        if (child->kind() != rt::NodeKind::Clip || !child->name().empty()) continue;
        for (const auto& node : child->children()) {
            auto* text = dynamic_cast<rt::TextField*>(node.get());
            if (!text || text->style().align != rt::TextStyle::Align::Center) continue;
            rt::Rect box = text->boundsInParent();
            if (box.y >= beside.y + beside.h || box.x + box.w > beside.x) continue;
            double slack = std::max(0.0, (box.w - text->textWidth()) / 2);
            double shift = std::min(kPageCentre - (box.x + box.w / 2), slack);
            if (shift > 0) text->setX(text->x() + shift);
        }
    }
}

void ContentClip::lastPageScript() {
    pageScript();
    // The donation form starts closed; its button, for grown-ups, opens it through the gate.
    if (rt::Node* popup = childByName("mcPopup")) {
        popup->setVisible(false);
        clearPageNumber(*popup);
    }
    if (rt::Node* paypal = childByName("btnPaypal"))
        paypal->addEventListener(rt::EventType::Click, "payPalHandler",
                                 [this](rt::Event& e) { donateHandler(e); });
}

// An open form over the page's foot cuts no text of the page in half, the page's number least
// of all: it stands above the number, and above any text its top edge would cross.
void ContentClip::clearPageNumber(rt::Node& popup) {
    const std::string number = std::to_string(currentFrame());
    std::vector<rt::Rect> texts;
    double numberTop = -1;
    for (const auto& child : children())
        for (const auto& node : child->children()) {
            auto* text = dynamic_cast<rt::TextField*>(node.get());
            if (!text || !text->visible()) continue;
            rt::Rect box = child->localTransform().apply(text->boundsInParent());
            if (text->text() == number) numberTop = box.y;
            texts.push_back(box);
        }
    rt::Rect form = popup.boundsInParent();
    if (numberTop < 0 || form.y + form.h + kNumberClearance <= numberTop) return;
    double top = numberTop - kNumberClearance - form.h;
    for (const rt::Rect& box : texts)
        if (box.y < top && top < box.y + box.h) top = std::min(top, box.y - kNumberClearance);
    if (top > 0) popup.setY(popup.y() + top - form.y);
}

void ContentClip::donateHandler(rt::Event&) {
    std::weak_ptr<rt::Node> weakSelf = weak();
    if (!context()) return;
    context()->askParent("the donation form", [weakSelf] {
        auto self = weakSelf.lock();
        if (rt::Node* popup = self ? self->childByName("mcPopup") : nullptr)
            popup->setVisible(true);
    });
}

}  // namespace app
