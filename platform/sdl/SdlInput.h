#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/NamedKey.h"
#include "runtime/Geometry.h"

union SDL_Event;

namespace platform::sdl {

// Reduces SDL's mouse, finger and keyboard events to what the stage understands: one pointer in
// design units (down, move, up), the wheel, key-downs with a character code, and typed text. The
// first finger or a pressed left button owns the pointer until it lifts; other fingers and the
// other device are ignored meanwhile, because the app follows a single press.
class SdlInput {
  public:
    class Sink {
      public:
        virtual ~Sink() = default;
        // A key without a character: "back" is the phone's back key, the others are named as
        // the automation's `key NAME`.
        virtual void namedKey(const std::string& name) { (void)name; }
        // The mouse wheel turned `notches` away from the user (negative: toward) at x, y.
        virtual void wheel(double x, double y, double notches) {
            (void)x;
            (void)y;
            (void)notches;
        }
        // Whether a field takes typed text now.
        virtual bool takesText() const { return false; }
        // Whether SDL was turning keys into typed text when the events now being handled came
        // in. A key that opens a field (a digit opens the page dialog) turns it on only once
        // the events already in are handled, so keys that follow it closely come as bare keys.
        virtual bool textArrives() const { return takesText(); }
        virtual void pointerDown(double x, double y) = 0;
        virtual void pointerMove(double x, double y) = 0;
        virtual void pointerUp(double x, double y) = 0;
        virtual void key(int charCode) = 0;
        virtual void type(const std::string& utf8) = 0;
    };
    // Window coordinates (mouse, in points) and coordinates normalised to the window, 0..1
    // (fingers), to design units.
    using Map = std::function<rt::Point(double x, double y)>;

    SdlInput(Sink& sink, Map fromWindow, Map fromNormalized)
        : _sink(sink),
          _fromWindow(std::move(fromWindow)),
          _fromNormalized(std::move(fromNormalized)) {}

    // Hands the event on when it is input; false for every other event.
    bool handle(const SDL_Event& event);

    // The character code of a key that types no text (Backspace 8, Enter 13, ...), else 0.
    static int controlCode(int32_t sdlKeycode);
    // The key without a character that an SDL key code stands for, if any.
    static std::optional<NamedKey> keyName(int32_t sdlKeycode);

  private:
    enum class Owner { None, Mouse, Finger };

    Sink& _sink;
    Map _fromWindow, _fromNormalized;
    Owner _owner = Owner::None;
    int64_t _finger = 0;
};

}  // namespace platform::sdl
