#pragma once
#include <memory>
#include <string>

#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace platform {
class Device;
}

namespace app {

class FocusRing;
class Session;
class TouchTool;
class TouchToolEvent;

// The document class: the main timeline. One per session; it holds the session that the
// timeline's clips read and write through it, never through copies.
class Lectern : public rt::Clip {
  public:
    explicit Lectern(Session& session);
    ~Lectern() override;
    Lectern(const Lectern&) = delete;
    Lectern& operator=(const Lectern&) = delete;

    Session& session() const { return _session; }
    // The keyboard's focus over the controls of the layer on top.
    FocusRing& focusRing() const { return *_focusRing; }

    // The page label on which the alphabet reel does not repeat.
    static const std::string GAME_LABEL;

    // Silences everything and, on the reader screen, rewinds the reels.
    void stopAllSound();
    // The refresh every page change ends with.
    void refreshPage();
    static std::string pageLabel(int page, int total);
    // Swipes: next page, previous page.
    void turnToNext();
    void turnToPrevious();

    // --- main timeline scripts and the handlers they wire ---
    void playHandler(rt::Event& e);
    void carryOnHandler(rt::Event& e);
    void showTraceHandler(rt::Event& e);
    void wireStartButtons();
    void addListeners();
    void prevHandler(rt::Event& e);
    void nextHandler(rt::Event& e);
    void backHandler(rt::Event& e);
    void stopAllHandler(rt::Event& e);
    void gotoCreditsHandler(rt::Event& e);
    void openPagePopup(rt::Event& e);
    void loopHandler(rt::Event& e);
    void touchDown(const TouchToolEvent& e);
    void touchUp(const TouchToolEvent& e);
    // A key without a character: "back" (the phone's back key) and "escape" close the topmost
    // of the credits overlay, the go-to-page dialog and the bookmark window, else go back a
    // screen (page, index, start screen), and from the start screen end the app.
    // The reader's keys reach the same handlers as its controls, and only while that control
    // could be tapped: left/pagedown next page, right/pageup previous, home the index, space
    // pause, enter confirms the go-to-page dialog, and on the start screen starts the book. Tab
    // and Shift+Tab move the focus ring; while it shows, enter and space tap what it surrounds.
    void namedKey(const std::string& name);
    // Keys with a character: L the loop, B the page's bookmark, a digit opens the go-to-page
    // dialog with it typed.
    void characterKey(int charCode);
    // Going to the background: silence, and every bookmark on disk.
    void deactivateHandler();
    // Appends a line to the start screen's diagnostic panel (kept while the panel is away).
    void trace(const std::string& line);

    // Swipe tracking values (touch source handlers).
    struct Swipe {
        bool pressed = false;
        int startX = 0, startY = 0, currentX = 0, currentY = 0;
        int distanceX = 0, distanceY = 0;
        std::string direction;
    };
    const Swipe& swipe() const { return _swipe; }
    TouchTool* touchTool() const { return _touchTool; }

  protected:
    void frame1();
    void frame2();
    void frame12();
    // The phone's back key, or a desktop's Escape (`fromBackKey` false).
    void backKey(bool fromBackKey);
    // Whether the reader control `name` could take a tap now: shown, wired with the listener
    // `key` (any, when null), and not covered by an overlay, dialog or list.
    bool readerControl(const char* name, const char* key) const;
    // Whether the start screen's control `name`, wired with the listener `key`, could take a tap.
    bool startControl(const char* name, const char* key);
    void requestTracking();
    // The previous and next buttons and the page label for the page the content clip shows.
    void showPageControls();
    // The start screen's offer to go on at the page the reader showed last, when it was a lesson.
    void showCarryOn();
    void initCoreService();
    platform::Device* device() const;
    void keepAwake() const;
    // A one-shot timer owned by this clip.
    void delay(double ms, void (Lectern::*fn)());
    void listen(const std::string& child, void (Lectern::*handler)(rt::Event&), const char* key);

    Session& _session;
    std::string _status;
    // The page the start screen offers to carry on at (0: none).
    int _carryOnPage = 0;
    // The page the last refresh showed: a refresh on another one is a page change.
    int _refreshedPage = 0;
    // The page shown at the last stop of all sound, until the refresh after it.
    int _silencedPage = 0;
    Swipe _swipe;
    TouchTool* _touchTool = nullptr;
    // The exit cross already moved into the safe area.
    std::weak_ptr<rt::Node> _placedClose;
    std::unique_ptr<FocusRing> _focusRing;
};

}  // namespace app
