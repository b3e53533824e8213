#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/Geometry.h"

namespace rt {
class Node;
class Shape;
class Stage;
}  // namespace rt

namespace app {

class Lectern;

// The keyboard's way through the controls: Tab and Shift+Tab move a ring over the controls of
// the layer on top (`focusLayer`, in the order `focusOrder` gives), and while the ring shows, Enter
// or Space taps the control it surrounds. The first real press on the display puts the ring away: a
// child who taps does not need it.
//
// The ring is a shape of its own on top of the document's children, so the renderer draws it
// like anything else; it is drawn as separate edges, so that it covers no control's centre.
class FocusRing {
  public:
    // `document` is the main timeline: the ring is drawn over its children and its listeners
    // end with the ring.
    explicit FocusRing(Lectern& document);
    ~FocusRing();
    FocusRing(const FocusRing&) = delete;
    FocusRing& operator=(const FocusRing&) = delete;

    // Tab (+1) or Shift+Tab (-1). The first press shows the ring on the first (or last) control.
    void move(int step);
    // A tap at the centre of the control the ring surrounds; false (nothing done) when no ring
    // shows.
    bool activate();
    bool showing() const { return _showing; }
    rt::Node* focused() const;
    void dismiss();

    // The design units the ring's accent line is wide, and how far outside the box it runs.
    static constexpr double kLineWidth = 4;
    static constexpr double kGap = 6;

  private:
    rt::Stage* stage() const;
    void focus(rt::Node* control);
    // Keeps the ring on its control while it moves, and onto the first control of a new layer
    // when its own has gone; then rests until the next key.
    void follow();
    void watch();
    void draw(const rt::Rect& box);
    // Turns the wheel over `from` until `list` brings a control beyond it within reach (one
    // not in `before`), and returns that control; null when the list moves no further.
    rt::Node* scrollOn(rt::Node& list, rt::Node& from, int step,
                       const std::vector<rt::Node*>& before);
    // The control to show the ring on for `target`: where the ring enters a list from outside,
    // the list's first control (last, for Shift+Tab), the list scrolled back to it.
    rt::Node* entering(rt::Node* target, int step);
    static constexpr int kMostNotches = 40;

    Lectern& _document;
    std::shared_ptr<rt::Shape> _ring;
    std::weak_ptr<rt::Node> _focused;
    rt::Rect _drawn;
    bool _showing = false;
    bool _tapping = false;
    int _stillFrames = 0;
};

// The instance path of the control with the keyboard focus, or nothing when no ring shows.
std::optional<std::string> focusedPath(const rt::Stage& stage);

}  // namespace app
