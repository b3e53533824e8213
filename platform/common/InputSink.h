#pragma once
#include <string>

namespace platform {

// Where a host's input goes once it is in design units and character codes: one pointer (down,
// move, up), the wheel, key-downs with a character code, named keys and typed text.
class InputSink {
  public:
    virtual ~InputSink() = default;
    // A key without a character: "back" is the phone's back key, the others are named as the
    // automation's `key NAME`.
    virtual void namedKey(const std::string& name) { (void)name; }
    // The mouse wheel turned `notches` away from the user (negative: toward) at x, y.
    virtual void wheel(double x, double y, double notches) {
        (void)x;
        (void)y;
        (void)notches;
    }
    // Whether a field takes typed text now.
    virtual bool takesText() const { return false; }
    // Whether the window was turning keys into typed text when the events now being handled
    // came in. A key that opens a field (a digit opens the page dialog) turns it on only once
    // the events already in are handled, so keys that follow it closely come as bare keys.
    virtual bool textArrives() const { return takesText(); }
    virtual void pointerDown(double x, double y) = 0;
    virtual void pointerMove(double x, double y) = 0;
    virtual void pointerUp(double x, double y) = 0;
    virtual void key(int charCode) = 0;
    virtual void type(const std::string& utf8) = 0;
};

}  // namespace platform
