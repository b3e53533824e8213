#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/NamedKey.h"
#include "platform/common/InputSink.h"
#include "runtime/Geometry.h"

union SDL_Event;

namespace platform::sdl {

// Reduces SDL's mouse, finger and keyboard events to what the stage understands: one pointer in
// design units (down, move, up), the wheel, key-downs with a character code, and typed text. The
// first finger or a pressed left button owns the pointer until it lifts; other fingers and the
// other device are ignored meanwhile, because the app follows a single press.
class SdlInput {
  public:
    using Sink = platform::InputSink;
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
    void mouseButton(const SDL_Event& e);
    void mouseMotion(const SDL_Event& e);
    void wheel(const SDL_Event& e);
    void finger(const SDL_Event& e);
    void keyDown(const SDL_Event& e);
    void textInput(const SDL_Event& e);

    enum class Owner { None, Mouse, Finger };

    Sink& _sink;
    Map _fromWindow, _fromNormalized;
    Owner _owner = Owner::None;
    int64_t _finger = 0;
};

}  // namespace platform::sdl
