#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Clip.h"
#include "runtime/Events.h"

namespace platform {
class LocalStore;
}

namespace app {

class TouchTool;
class TouchToolEvent;

// The document class: the main timeline. One instance per run; it holds the process-wide state
// that the timeline's clips read and write through the class, never through copies.
class Lectern : public rt::Clip {
  public:
    Lectern();
    ~Lectern() override;

    static Lectern* getInstance();
    // The root of the display tree: the Lectern itself.
    static rt::Clip* ROOT;

    // --- process-wide state ---
    static bool LOOPING;
    static std::string FRAME_STR;
    static const std::string GAME_LABEL;
    // The exercise sound's playback channel; -1 is a channel that plays nothing.
    static int SndChannel;
    static std::string lang;
    // The open credits overlay, or null.
    static std::shared_ptr<rt::Clip> creditWindow;
    static std::shared_ptr<platform::LocalStore> so_Bookmark;
    // Per-page bookmark flags (entry k for page k, entry 0 for no page); null until loaded.
    static std::shared_ptr<std::vector<bool>> arrBookMe;

    // Silences everything and, on the reader screen, rewinds the reels.
    static void stopAllSound();
    // The refresh every page change ends with.
    void manageNP();
    static std::string getPageNumber(int page, int total);
    // Swipes: next page, previous page.
    void gotoLeft();
    void gotoRight();

    // --- main timeline scripts and the handlers they wire ---
    void playHandler(rt::Event& e);
    void carryOnHandler(rt::Event& e);
    void showTraceHandler(rt::Event& e);
    void delayCall0();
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
    // pause, enter confirms the go-to-page dialog.
    void namedKey(const std::string& name);
    // Keys with a character: L the loop, B the page's bookmark, a digit opens the go-to-page
    // dialog with it typed.
    void characterKey(int charCode);
    // Going to the background: silence, and every bookmark on disk.
    void deactivateHandler();
    // Appends a line to the start screen's diagnostic panel (kept while the panel is away).
    void trace(const std::string& line);

    // Forgets the process-wide state so that a new app can start in the same process (tests).
    static void resetProcessState();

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
    void backKey();
    // Whether the reader control `name` could take a tap now: shown, wired with the listener
    // `key` (any, when null), and not covered by an overlay, dialog or list.
    bool readerControl(const char* name, const char* key) const;
    void requestTracking();
    // The previous and next buttons and the page label for the page the content clip shows.
    void showPageControls();
    // The start screen's offer to go on at the page the reader showed last, when it was a lesson.
    void showCarryOn();
    void initCoreService();
    // A one-shot timer owned by this clip.
    void delay(double ms, void (Lectern::*fn)());
    void listen(const std::string& child, void (Lectern::*handler)(rt::Event&), const char* key);

    static Lectern* s_instance;
    std::string _status;
    // The page the start screen offers to carry on at (0: none).
    int _carryOnPage = 0;
    Swipe _swipe;
    TouchTool* _touchTool = nullptr;
    // The exit cross already moved into the safe area.
    std::weak_ptr<rt::Node> _placedClose;
};

}  // namespace app
