#pragma once
#include <deque>
#include <memory>

#include "runtime/Ease.h"
#include "runtime/Stage.h"

namespace rt {

// Drags a content node along one axis with the finger and throws it on release. The content
// follows once the finger has moved past the hold distance, moves half as far as the finger
// beyond either end of its range, and on release is thrown on with the finger's recent speed
// and settles inside its range. The range runs from the content's position when it was set
// (0 %) to where its far end meets the far edge of the viewport (100 %); content no longer than
// the viewport does not move. The content is seen through the viewport: nothing of it is drawn
// or hit outside (its mask). The mouse wheel moves it by steps, within the same range.
class KineticScroller : public Animator, public std::enable_shared_from_this<KineticScroller> {
  public:
    enum class Axis { Horizontal, Vertical };
    struct Config {
        Axis axis = Axis::Vertical;
        double viewportWidth = 750;
        double viewportHeight = 1334;
        // Where the viewport starts, relative to the content's position at 0 % (a list whose
        // rows begin below its own origin is seen from its first row).
        double viewportX = 0;
        double viewportY = 0;
        double holdDistance = 10;
        Ease ease = Ease::ExpoOut;
        double durationMs = 500;
        bool stickToEdges = false;
        // How far one notch of the mouse wheel moves the content.
        double wheelStep = 120;
    };

    static std::shared_ptr<KineticScroller> create(Stage& stage);
    explicit KineticScroller(Stage& stage);

    void setContent(const std::shared_ptr<Node>& content, const Config& config);
    Node* content() const { return _content.lock().get(); }
    const Config& config() const { return _config; }

    // Position in percent of the range: 0 the start, 100 the end. Animated over the duration
    // unless `animate` is false.
    void setPositionPercent(double percent, bool animate = true);
    double positionPercent() const;

    void startDrag(double stageX, double stageY);
    void drag(double stageX, double stageY);
    void fling();
    // The mouse wheel: `notches` turned away from the user move the content that many steps
    // toward its start (toward the user: its end), at once and inside its range, stopping a
    // throw or settle under way; a press that is dragging the content keeps it.
    void wheel(double notches);

    bool dragging() const { return _pressed; }
    bool following() const { return _following; }
    double minPos() const;  // the far end (most negative)
    double maxPos() const { return _origin; }

    bool step(double nowMs) override;
    bool active() const override { return _animating; }

  private:
    double axisPos() const;
    void setAxisPos(double v);
    double fingerAxis(double x, double y) const { return _config.axis == Axis::Vertical ? y : x; }
    double clampToRange(double v) const;
    void animateTo(double target);

    Stage& _stage;
    std::weak_ptr<Node> _content;
    Config _config;
    double _origin = 0;
    bool _pressed = false;
    bool _following = false;
    double _pressFinger = 0, _pressOther = 0, _anchorFinger = 0, _startPos = 0;
    struct Sample {
        double t, finger;
    };
    std::deque<Sample> _samples;
    bool _animating = false;
    double _animFrom = 0, _animTo = 0, _animStart = 0;
    bool _registered = false;
};

}  // namespace rt
