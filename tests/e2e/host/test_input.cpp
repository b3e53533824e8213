/*
 * Hands hand-built SDL events straight to SdlInput and checks, as a list of strings, which calls
 * come out at its sink and in what order. The small builders zero an event and fill in the fields
 * for its kind, so no window or SDL event queue takes part. The fixture's log grows over a whole
 * test and feed returns all of it, so a test that feeds more than once clears it in between. Two
 * flags on the sink play the part of a text field and steer how keys and text are handled.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/SdlInput.h"

using platform::sdl::SdlInput;

namespace {

// Records each action as one line and answers the two questions about text from its flags. With
// typing set and arrives cleared it stands for a field that is open before SDL has begun to type.
struct Calls : SdlInput::Sink {
    std::vector<std::string> log;
    bool typing = false;
    bool arrives = true;  // SDL was typing when the events came in, as far as a field takes text
    bool takesText() const override { return typing; }
    bool textArrives() const override { return typing && arrives; }
    void namedKey(const std::string& name) override { log.push_back("named " + name); }
    void pointerDown(double x, double y) override { add("down", x, y); }
    void pointerMove(double x, double y) override { add("move", x, y); }
    void pointerUp(double x, double y) override { add("up", x, y); }
    void key(int code) override { log.push_back("key " + std::to_string(code)); }
    void type(const std::string& utf8) override { log.push_back("type " + utf8); }
    void wheel(double x, double y, double notches) override {
        add("wheel", x, y);
        // The notches join the line that add has just pushed, so add has to run first.
        // std::to_string gives six decimals: one notch at (20, 40) reads "wheel 20 40 1.000000".
        log.back() += " " + std::to_string(notches);
    }
    // Coordinates are cut to whole numbers, not rounded. 0.6f is slightly more than 0.6, so 0.6f *
    // 750 logs as 450; a product just under a whole number would log one less.
    void add(const char* what, double x, double y) {
        log.push_back(std::string(what) + " " + std::to_string(static_cast<int>(x)) + " " +
                      std::to_string(static_cast<int>(y)));
    }
};

// Here which is the mouse button, while SDL's own field of that name holds the mouse's id, filled
// from the last parameter.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.which = mouse;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event motion(int x, int y, Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = mouse;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, not in points. The default
// touch id is an ordinary device, unlike SDL_MOUSE_TOUCHID, which marks touches made from a mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event wheel(int x, int y, int notches, float precise, Uint32 direction = SDL_MOUSEWHEEL_NORMAL,
                Uint32 mouse = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.which = mouse;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    e.wheel.y = notches;
    e.wheel.preciseY = precise;
    e.wheel.direction = direction;
    return e;
}

SDL_Event keyDown(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

// Window points are doubled into design units; fingers span a 750 x 1334 design area.
struct InputTest : ::testing::Test {
    // Stands before input, so that it is built before input is given it and destroyed after.
    Calls calls;
    SdlInput input{calls,
                   [](double x, double y) {
                       return rt::Point{x * 2, y * 2};
                   },
                   [](double x, double y) {
                       return rt::Point{x * 750, y * 1334};
                   }};
    // Each event must be reported as handled, even one that leads to no call: true means that it
    // is a kind of input, not that something was done with it.
    std::vector<std::string> feed(const std::vector<SDL_Event>& events) {
        for (const auto& e : events) EXPECT_TRUE(input.handle(e));
        return calls.log;
    }
};

using Log = std::vector<std::string>;

}  // namespace

TEST_F(InputTest, MouseIsOnePointerInDesignUnits) {
    EXPECT_EQ(feed({motion(5, 6), button(SDL_MOUSEBUTTONDOWN, 10, 20), motion(11, 21),
                    button(SDL_MOUSEBUTTONUP, 12, 22)}),
              (Log{"move 10 12", "down 20 40", "move 22 42", "up 24 44"}));
}

// SDL can report one touch as a mouse event too, and one mouse press as a finger. Acting on the
// copies would press twice for a single touch or click.
TEST_F(InputTest, OtherButtonsAndTouchCopiesOfTheMouseAreIgnored) {
    EXPECT_EQ(feed({button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_RIGHT),
                    button(SDL_MOUSEBUTTONDOWN, 1, 1, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                    motion(3, 3, SDL_TOUCH_MOUSEID),
                    finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)}),
              Log{});
}

// Finger 7 goes down at half of 750 x 1334, which is 375, 667. Until it lifts, finger 8 and the
// mouse change nothing, and finger 8 lifting does not end the press. After that finger 8 needs a
// new press to take the pointer.
TEST_F(InputTest, TheFirstFingerOwnsThePointerUntilItLifts) {
    EXPECT_EQ(feed({finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),
                    finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), motion(1, 1),
                    button(SDL_MOUSEBUTTONDOWN, 1, 1), finger(SDL_FINGERMOTION, 7, 0.6f, 0.5f),
                    finger(SDL_FINGERUP, 8, 0.2f, 0.2f), finger(SDL_FINGERUP, 7, 0.6f, 0.5f),
                    finger(SDL_FINGERDOWN, 8, 0.0f, 1.0f)}),
              (Log{"down 375 667", "move 450 667", "up 450 667", "down 0 1334"}));
}

// The finger still holds the pointer here, so the mouse's release must not log an "up" for it.
TEST_F(InputTest, AMouseReleaseWithoutItsPressDoesNothing) {
    EXPECT_EQ(feed({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), button(SDL_MOUSEBUTTONUP, 1, 1)}),
              Log{"down 375 667"});
}

// Text is split into characters, each giving its code and then its bytes: d8 a8 is 0x628, or 1576.
// A byte that is not UTF-8 has the code 65533 (U+FFFD) but is typed as it came. The A key alone
// logs nothing, as its letter is left to the text event.
TEST_F(InputTest, KeysGiveCharacterCodesAndTextIsTypedWithItsCodes) {
    calls.typing = true;
    EXPECT_EQ(feed({keyDown(SDLK_BACKSPACE), keyDown(SDLK_RETURN), keyDown(SDLK_KP_ENTER),
                    keyDown(SDLK_a), text("4"), text("a\xd8\xa8"), text("\xff")}),
              (Log{"key 8", "key 13", "named enter", "key 13", "named enter", "key 52", "type 4",
                   "key 97", "type a", "key 1576", "type \xd8\xa8", "key 65533", "type \xff"}));
}

TEST_F(InputTest, KeysWithoutCharactersAreNamedAndOthersAreShortcutsWhileNothingTakesText) {
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        bool typing;
        Log log;
    };
    // Escape and Tab give their code before their name, while Space gives its name alone. Right is
    // named even while a field takes text.
    const Case cases[] = {
        {SDLK_LEFT, KMOD_NONE, false, {"named left"}},
        {SDLK_RIGHT, KMOD_NONE, true, {"named right"}},
        {SDLK_PAGEUP, KMOD_NONE, false, {"named pageup"}},
        {SDLK_PAGEDOWN, KMOD_NONE, false, {"named pagedown"}},
        {SDLK_HOME, KMOD_NONE, false, {"named home"}},
        {SDLK_SPACE, KMOD_NONE, false, {"named space"}},
        {SDLK_F11, KMOD_NONE, false, {"named f11"}},
        {SDLK_ESCAPE, KMOD_NONE, false, {"key 27", "named escape"}},
        {SDLK_AC_BACK, KMOD_NONE, false, {"named back"}},
        {SDLK_TAB, KMOD_NONE, false, {"key 9", "named tab"}},
        {SDLK_TAB, KMOD_LSHIFT, false, {"key 9", "named backtab"}},
        {SDLK_l, KMOD_NONE, false, {"key 108"}},
        {SDLK_7, KMOD_NONE, false, {"key 55"}},
        // A field taking text gets the character from SDL's typed text instead.
        {SDLK_7, KMOD_NONE, true, {}},
        // Ctrl+L and the like belong to the desktop.
        {SDLK_l, KMOD_LCTRL, false, {}},
        {SDLK_F1, KMOD_NONE, false, {}},
    };
    // All cases share one SdlInput and one log, so both the log and the typing flag are set afresh
    // each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.sym));
        calls.log.clear();
        calls.typing = c.typing;
        EXPECT_EQ(feed({keyDown(c.sym, c.mod)}), c.log);
    }
}

// The amount comes from the precise value: 0 whole notches with -0.25 still logs -0.25. A flipped
// direction turns 1 into -1, and a turn of zero logs nothing.
TEST_F(InputTest, TheWheelTurnsWhereThePointerIsByNotchesAwayFromTheUser) {
    EXPECT_EQ(feed({wheel(10, 20, 1, 1), wheel(10, 20, -2, -2), wheel(5, 6, 0, -0.25f),
                    wheel(5, 6, 1, 1, SDL_MOUSEWHEEL_FLIPPED), wheel(5, 6, 0, 0),
                    wheel(5, 6, 1, 1, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID)}),
              (Log{"wheel 20 40 1.000000", "wheel 20 40 -2.000000", "wheel 10 12 -0.250000",
                   "wheel 10 12 -1.000000"}));
    // The wheel holds no press: a drag under way goes on.
    calls.log.clear();
    EXPECT_EQ(feed({button(SDL_MOUSEBUTTONDOWN, 1, 1), wheel(1, 1, -1, -1),
                    button(SDL_MOUSEBUTTONUP, 2, 2)}),
              (Log{"down 2 2", "wheel 2 2 -1.000000", "up 4 4"}));
}

// False tells the caller that the event was not input at all, unlike an ignored button, which
// still returns true.
TEST_F(InputTest, OtherEventsAreNotInput) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    EXPECT_FALSE(input.handle(e));
    EXPECT_TRUE(calls.log.empty());
}

// A digit opens the page dialog and its field; SDL types only once the events already in are
// handled, so the next digit, close behind, comes as a bare key and is typed from it. Text that
// SDL typed while no field takes it any more (Enter closed the dialog) is the key alone.
TEST_F(InputTest, KeysCloseBehindAFieldOpeningAreTypedAndTextAfterItClosesIsNot) {
    // The 5 key logs its code, 53, and is typed as well because no text event will follow. Ctrl+A
    // gives neither, being a shortcut and not a character.
    calls.typing = true;
    calls.arrives = false;
    EXPECT_EQ(feed({keyDown(SDLK_5), keyDown(SDLK_a, KMOD_LCTRL)}), (Log{"key 53", "type 5"}));
    calls.log.clear();
    calls.typing = false;
    calls.arrives = true;
    EXPECT_EQ(feed({text("7")}), (Log{"key 55"}));
}
