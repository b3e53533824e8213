#pragma once
#include <functional>
#include <memory>

namespace rt {
class Clip;
class Stage;
}  // namespace rt

namespace platform::desktop {

enum class RatingChoice { Rate, Later, Never };

// The desktop rating service's own prompt, drawn in the app's window on top of everything: a
// dimmed display, a panel with a title, a line of text and three choices. It keeps every
// pointer event to itself while it stands, and removes itself when a choice is made.
class DesktopRatingPrompt {
  public:
    static constexpr const char* kName = "ratingPrompt";
    static constexpr const char* kTitle = "Rate this app";
    static constexpr const char* kMessage =
        "If you enjoy this app, would you take a moment to rate it? It takes less than a minute. "
        "Thank you for your support!";

    // Shows the prompt over the stage's root; `answer` runs once, with the choice made. False
    // (and no prompt) when the stage has no root yet.
    static bool show(rt::Stage& stage, std::function<void(RatingChoice)> answer);
};

}  // namespace platform::desktop
