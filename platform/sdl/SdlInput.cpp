#include "platform/sdl/SdlInput.h"

#include <SDL.h>

namespace platform::sdl {

namespace {

// One code point from the front of `s`, advancing `i`; malformed bytes come back one at a time
// as U+FFFD so that a bad sequence can never stall the loop.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    int extra = c < 0x80           ? 0
                : (c >> 5) == 0x6  ? 1
                : (c >> 4) == 0xE  ? 2
                : (c >> 3) == 0x1E ? 3
                                   : -1;
    if (extra == 0) {
        ++i;
        return c;
    }
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

}  // namespace

int SdlInput::controlCode(int32_t key) {
    switch (key) {
        case SDLK_BACKSPACE:
            return 8;
        case SDLK_TAB:
            return 9;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return 13;
        case SDLK_ESCAPE:
            return 27;
        case SDLK_DELETE:
            return 127;
        default:
            return 0;
    }
}

std::optional<NamedKey> SdlInput::keyName(int32_t key) {
    switch (key) {
        case SDLK_AC_BACK:
            return NamedKey::Back;
        case SDLK_ESCAPE:
            return NamedKey::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return NamedKey::Enter;
        case SDLK_SPACE:
            return NamedKey::Space;
        case SDLK_LEFT:
            return NamedKey::Left;
        case SDLK_RIGHT:
            return NamedKey::Right;
        case SDLK_UP:
            return NamedKey::Up;
        case SDLK_DOWN:
            return NamedKey::Down;
        case SDLK_HOME:
            return NamedKey::Home;
        case SDLK_PAGEUP:
            return NamedKey::PageUp;
        case SDLK_PAGEDOWN:
            return NamedKey::PageDown;
        case SDLK_F11:
            return NamedKey::F11;
        case SDLK_TAB:
            return NamedKey::Tab;
        default:
            return std::nullopt;
    }
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouseButton(e);
            return true;
        case SDL_MOUSEMOTION:
            mouseMotion(e);
            return true;
        case SDL_MOUSEWHEEL:
            wheel(e);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            finger(e);
            return true;
        case SDL_KEYDOWN:
            keyDown(e);
            return true;
        case SDL_TEXTINPUT:
            textInput(e);
            return true;
        default:
            return false;
    }
}

void SdlInput::mouseButton(const SDL_Event& e) {
    // Touches also arrive as mouse events; the finger events already carry them.
    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
    rt::Point p = _fromWindow(e.button.x, e.button.y);
    if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (_owner != Owner::None) return;
        _owner = Owner::Mouse;
        _sink.pointerDown(p.x, p.y);
    } else if (_owner == Owner::Mouse) {
        _owner = Owner::None;
        _sink.pointerUp(p.x, p.y);
    }
}

void SdlInput::mouseMotion(const SDL_Event& e) {
    if (e.motion.which == SDL_TOUCH_MOUSEID || _owner == Owner::Finger) return;
    rt::Point p = _fromWindow(e.motion.x, e.motion.y);
    _sink.pointerMove(p.x, p.y);
}

void SdlInput::wheel(const SDL_Event& e) {
    if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
    // A touchpad turns by fractions of a notch; a plain wheel's whole notches are the same
    // either way.
    double notches = e.wheel.preciseY != 0 ? static_cast<double>(e.wheel.preciseY)
                                           : static_cast<double>(e.wheel.y);
    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    if (notches == 0) return;
    rt::Point p = _fromWindow(e.wheel.mouseX, e.wheel.mouseY);
    _sink.wheel(p.x, p.y, notches);
}

void SdlInput::finger(const SDL_Event& e) {
    // Mouse clicks that SDL turns into touches are already handled as mouse events.
    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
    rt::Point p = _fromNormalized(e.tfinger.x, e.tfinger.y);
    if (e.type == SDL_FINGERDOWN) {
        if (_owner != Owner::None) return;
        _owner = Owner::Finger;
        _finger = e.tfinger.fingerId;
        _sink.pointerDown(p.x, p.y);
        return;
    }
    if (_owner != Owner::Finger || e.tfinger.fingerId != _finger) return;
    if (e.type == SDL_FINGERMOTION) {
        _sink.pointerMove(p.x, p.y);
    } else {
        _owner = Owner::None;
        _sink.pointerUp(p.x, p.y);
    }
}

void SdlInput::keyDown(const SDL_Event& e) {
    // Keys that type text arrive again as SDL_TEXTINPUT, with the character the layout
    // and modifiers give; only the others are key-downs here.
    const SDL_Keycode sym = e.key.keysym.sym;
    // A field that takes Enter or Backspace gets its character first.
    if (int code = controlCode(sym)) _sink.key(code);
    if (auto named = keyName(sym)) {
        if (*named == NamedKey::Tab && (e.key.keysym.mod & KMOD_SHIFT)) named = NamedKey::BackTab;
        _sink.namedKey(std::string(platform::keyName(*named)));
    } else if (sym > ' ' && sym < 0x7F && !(e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI))) {
        if (!_sink.takesText()) {
            // With no field taking text, SDL types nothing: the key's own character
            // serves as a shortcut.
            _sink.key(static_cast<int>(sym));
        } else if (!_sink.textArrives()) {
            // A field opened by a key just before, while SDL typed nothing yet: the
            // key's character is typed, as SDL would have ("3" then "5" in quick
            // succession gives 35, not 3).
            _sink.key(static_cast<int>(sym));
            _sink.type(std::string(1, static_cast<char>(sym)));
        }
        // Otherwise the character follows as SDL_TEXTINPUT.
    }
}

void SdlInput::textInput(const SDL_Event& e) {
    // Text typed while SDL still typed although no field takes it any more (Enter just
    // closed the page dialog): each character is the key's shortcut only, so a digit
    // that opens the dialog again is not typed into it twice.
    const bool typing = _sink.takesText();
    std::string text(e.text.text);
    for (size_t i = 0; i < text.size();) {
        size_t from = i;
        char32_t cp = nextCodePoint(text, i);
        _sink.key(static_cast<int>(cp));
        if (typing) _sink.type(text.substr(from, i - from));
    }
}

}  // namespace platform::sdl
