#pragma once
#include <memory>

namespace rt {
class Clip;
class Node;
class Shape;
}  // namespace rt

namespace app {

// Keeps a tap on the screen it was aimed at. When a screen change, an overlay's fade or a list's
// shift puts another control under a finger that is still tapping, that control takes no tap for
// a short while. An undrawn shield on top of the tree takes those taps (they land on the root,
// which does nothing with them): around the finger after a change, over the whole display while
// an overlay fades. Swipes and keys still reach the display's own listeners.
class TapGuard {
  public:
    // Long enough for the second tap of a double tap, short enough that a deliberate tap on the
    // new screen is never lost.
    static constexpr double kGuardMs = 300;
    // How far from the last tap a finger tapping again may land: a fingertip and its wobble.
    static constexpr double kReach = 88;

    // Around the last tap, no control of `root` takes a tap for `ms` from now (or until a longer
    // hold ends). `root` may be a clip inside the tree: only its controls are held, those drawn
    // over it stay free (a page turn holds the page, not the reader's own buttons).
    void hold(rt::Clip& root, double ms = kGuardMs);
    // No control anywhere takes a tap until release(), e.g. while an overlay fades.
    void pin(rt::Clip& root);
    // Ends a pin; a hold of `holdMs` still runs from here.
    void release(rt::Clip& root, double holdMs = kGuardMs);
    bool holding() const { return _pins > 0 || _holding; }

  private:
    void apply(rt::Clip& root);

    int _pins = 0;
    // Where a pin covers the display: the clip pinned last.
    std::weak_ptr<rt::Node> _pinRoot;
    bool _holding = false;
    double _until = 0;
    std::shared_ptr<rt::Shape> _shield;
};

}  // namespace app
