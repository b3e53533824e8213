#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Ease.h"
#include "runtime/Events.h"
#include "runtime/Node.h"
#include "runtime/render/DisplayList.h"

namespace rt {

class Clip;
class TextField;
namespace render {
class RenderContext;
}

// Something stepped on every displayed frame after the per-frame listeners (a kinetic scroller's
// animation). Returns false once it has nothing more to do this frame and is idle.
class Animator {
  public:
    virtual ~Animator() = default;
    virtual bool step(double nowMs) = 0;
    virtual bool active() const = 0;
};

enum class TweenProp { Alpha, X, Y, ScaleX, ScaleY };

// The whole display: the root of the tree, the clock, timers, tweens, the displayed-frame loop,
// pointer and key input. One instance per app. Hosts drive it: they advance its clock (firing
// due timers), make displayed frames, and feed input between frames.
class Stage {
  public:
    Stage(double width, double height, double fps = 60);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // The fonts and caches of the stage's drawing: its own, unless one is given (a runner gives
    // its app's).
    render::RenderContext& renderContext() const { return *_render; }
    const std::shared_ptr<render::RenderContext>& renderContextPtr() const { return _render; }
    void setRenderContext(std::shared_ptr<render::RenderContext> context);

    double width() const { return _width; }
    double height() const { return _height; }
    double fps() const { return _fps; }
    double frameMs() const { return 1000.0 / _fps; }

    // Sets the root and lets it enter its frame 1.
    void setRoot(std::shared_ptr<Clip> root);
    Clip* root() const { return _root.get(); }
    std::shared_ptr<Clip> rootPtr() const { return _root; }

    // --- clock and timers (one-shot, milliseconds) ---
    double now() const { return _now; }
    void setTimeout(double ms, std::weak_ptr<Node> owner, std::function<void()> fn);
    std::optional<double> nextTimerDue() const;
    // Moves the clock to `toMs`, firing every timer due on the way in order of due time.
    void advanceTime(double toMs);
    size_t pendingTimers() const { return _timers.size(); }

    // --- displayed frames ---
    // One displayed frame: playing clips advance (tree order, parents first), then the per-frame
    // listeners, then tweens and animators; the draw callback runs if anything visible changed:
    // a mutation only makes the frame look, and a frame that shows what was drawn last draws
    // nothing.
    void displayFrame();
    uint64_t frameCount() const { return _frameCount; }
    // Drawings since start: displayed frames that drew, and whole drawings the host made itself.
    uint64_t draws() const { return _draws; }
    // The area the draw callback has to paint anew, in design units (the whole display for the
    // first drawing).
    const Rect& damage() const { return _damage; }
    // The host drew the whole display itself (first frame, new window size): that is what is
    // on screen now.
    void markDrawn();
    // Whether the next displayed frame has work to do (playing clips, tweens, animations).
    bool needsFrames() const;
    std::function<void()> onDraw;  // set by the host; called when the tree must be redrawn

    void markDirty() { _dirty = true; }
    bool dirty() const { return _dirty; }

    // --- per-frame listeners ---
    void addEnterFrame(const std::string& key, std::weak_ptr<Node> owner, std::function<void()> fn);
    void removeEnterFrame(const std::string& key);

    // --- tweens: a new tween on the same node and property replaces the running one ---
    void tween(const std::shared_ptr<Node>& node, TweenProp prop, double to, double durationMs,
               Ease ease, std::function<void()> onComplete = {});
    bool tweening(const Node* node, TweenProp prop) const;
    void addAnimator(std::weak_ptr<Animator> animator);

    // --- the whole display's listeners; each belongs to an owner node and dies with it ---
    void addEventListener(EventType type, const std::string& key, Handler handler,
                          std::weak_ptr<Node> owner);
    void removeEventListener(EventType type, const std::string& key);
    bool hasEventListener(EventType type, const std::string& key) const;

    // --- input, in design units ---
    Node* hitTest(double x, double y) const;
    void pointerDown(double x, double y);
    void pointerMove(double x, double y);
    void pointerUp(double x, double y);
    void keyDown(int charCode);
    void typeText(const std::string& utf8);
    // A key without a character ("back", "escape", ...), to the whole display's listeners.
    void namedKey(const std::string& name);
    // The mouse wheel turned `notches` away from the user (negative: toward) with the pointer
    // at x, y: to the node there, its ancestors and the stage. A scroller under the pointer
    // moves; nothing else listens.
    void wheel(double x, double y, double notches);
    // The app goes to the background (Deactivate) or comes back (Activate); the host stops and
    // starts showing frames.
    void setActive(bool active);
    bool active() const { return _active; }
    // Whether text is being typed: the focused field is an input field shown on the display. The
    // host shows the on-screen keyboard while this holds.
    bool textInputWanted() const;
    double pointerX() const { return _px; }
    double pointerY() const { return _py; }
    bool pointerPressed() const { return _pressed; }
    // A press whose pointer strays farther than this from where it went down, along either
    // axis, is a drag: its release clicks nothing. The same tolerance as the index's chapter
    // buttons, so every list and control tells a tap from a drag alike.
    static constexpr double kClickTolerance = 50;
    // A scroller that follows the finger claims the press under way: the gesture is its own,
    // and whole-display listeners (the swipe detector) leave it alone. Cleared by the next press.
    void claimGesture() { _gestureClaimed = _pressed; }
    bool gestureClaimed() const { return _gestureClaimed; }
    TextField* focus() const;
    void setFocus(TextField* field);

    // --- sound on timeline frames; the host connects these to its audio service ---
    std::function<void(const std::string& soundId)> playFrameSound;
    std::function<void()> stopAllSounds;

    // Serial of the next node to be created (for "not created during this frame").
    static uint64_t nextSerial();

  private:
    void dispatch(EventType type, Node* target, double x, double y, int charCode = 0,
                  double wheel = 0);
    void dispatchToStage(Event& ev);
    void updateOver(Node* target);
    void noteStray(double x, double y);

    struct Timer {
        double due;
        uint64_t seq;
        std::weak_ptr<Node> owner;
        bool hasOwner;
        std::function<void()> fn;
    };
    struct TweenRec {
        std::weak_ptr<Node> node;
        TweenProp prop;
        double from, to, start, duration;
        Ease ease;
        std::function<void()> done;
        uint64_t id;
    };
    struct StageListener {
        std::string key;
        Handler handler;
        std::weak_ptr<Node> owner;
    };
    struct FrameListener {
        std::string key;
        std::weak_ptr<Node> owner;
        std::function<void()> fn;
    };

    double _width, _height, _fps;
    std::shared_ptr<render::RenderContext> _render;
    std::shared_ptr<Clip> _root;
    double _now = 0;
    uint64_t _timerSeq = 0;
    std::vector<Timer> _timers;
    uint64_t _frameCount = 0;
    uint64_t _draws = 0;
    bool _dirty = true;
    render::DisplayList _drawn;
    Rect _damage;
    std::vector<std::shared_ptr<FrameListener>> _frameListeners;
    std::vector<TweenRec> _tweens;
    uint64_t _tweenSeq = 0;
    std::vector<std::weak_ptr<Animator>> _animators;
    std::map<EventType, std::vector<std::shared_ptr<StageListener>>> _stageListeners;
    double _px = 0, _py = 0;
    bool _pressed = false;
    bool _gestureClaimed = false;
    double _pressX = 0, _pressY = 0, _stray = 0;
    // Where the press target stood when the pointer went down, before any press feedback
    // scaled or moved it.
    Rect _pressBox;
    std::weak_ptr<Node> _downTarget;
    std::weak_ptr<Node> _overTarget;
    std::weak_ptr<Node> _focus;
    bool _active = true;
};

// Sets a tweenable property.
void setTweenProp(Node& node, TweenProp prop, double value);
double getTweenProp(const Node& node, TweenProp prop);

}  // namespace rt
