#pragma once
#include <string>

namespace app {

// One touch sample: the pointer's position on the main timeline and the touch number (the
// count of presses since the touch source was made; moves and releases carry the latest).
struct TouchSample {
    double x = 0;
    double y = 0;
    int z = 0;
    // The press is a scroll: a list or strip followed the finger, so the gesture is that
    // control's alone and means nothing to the whole display (it turns no page).
    bool scrolled = false;
};

// An event of the touch source. It goes only to listeners of the touch source itself and
// cannot be cancelled.
class TouchToolEvent {
  public:
    static const std::string TOUCH_DOWN;
    static const std::string TOUCH_MOVE;
    static const std::string TOUCH_UP;

    TouchToolEvent(std::string type, TouchSample params) : _type(std::move(type)), params(params) {}

    const std::string& type() const { return _type; }

  private:
    std::string _type;

  public:
    TouchSample params;
};

}  // namespace app
