#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Clip.h"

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
    static Lectern* s_instance;
    Swipe _swipe;
    TouchTool* _touchTool = nullptr;
};

}  // namespace app
