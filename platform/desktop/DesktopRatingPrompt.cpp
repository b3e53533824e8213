/*
 * Builds the rating panel from runtime display nodes and lays it over whatever the stage's root
 * holds. The tree is put together in full before it joins the root, so it appears complete or not
 * at all. The three buttons share one answer callback: the first click empties it, takes the
 * prompt off the stage and then runs the callback with that button's choice. After show returns,
 * the display tree and the listeners in it carry the prompt on.
 */
#include "platform/desktop/DesktopRatingPrompt.h"

#include <utility>

#include "runtime/Clip.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace platform::desktop {

namespace {

constexpr const char* kKey = "DesktopRatingPrompt";

std::shared_ptr<rt::Shape> rect(double x, double y, double w, double h, rt::Color fill, double r) {
    auto s = std::make_shared<rt::Shape>();
    s->drawRect(x, y, w, h, fill, r);
    return s;
}

std::shared_ptr<rt::TextField> text(const char* content, double x, double y, double w, double h,
                                    double size, bool bold, bool multiline, rt::Color color,
                                    rt::TextStyle::Align align) {
    auto t = std::make_shared<rt::TextField>();
    rt::TextStyle style;
    style.text = content;
    style.size = size;
    style.bold = bold;
    style.multiline = multiline;
    style.width = w;
    style.height = h;
    style.color = color;
    style.align = align;
    style.valign = rt::TextStyle::VAlign::Middle;
    t->setStyle(style);
    t->setX(x);
    t->setY(y);
    // A label is no pointer target itself, which leaves a press on it to the button shape drawn
    // beneath.
    t->setMouseEnabled(false);
    return t;
}

}  // namespace

bool DesktopRatingPrompt::show(rt::Stage& stage, std::function<void(RatingChoice)> answer) {
    rt::Clip* root = stage.root();
    // The answer has not run at this point; DesktopRating takes the false as its cue to record
    // Later itself.
    if (!root) return false;
    const double w = stage.width(), h = stage.height();
    // The panel is centred on the stage size read here: a stage of 1024 by 768 gives px = 212 and
    // py = 149.
    const double panelW = 600, panelH = 470, px = (w - panelW) / 2, py = (h - panelH) / 2;
    const rt::Color ink{0.16, 0.15, 0.14, 1}, accent{0.16, 0.45, 0.33, 1},
        pale{0.92, 0.91, 0.88, 1};

    auto prompt = std::make_shared<rt::Clip>();
    prompt->setName(kName);
    prompt->addChild(rect(0, 0, w, h, {0, 0, 0, 0.45}, 0));
    prompt->addChild(rect(px, py, panelW, panelH, {1, 1, 1, 1}, 24));
    prompt->addChild(text(kTitle, px + 30, py + 24, panelW - 60, 56, 34, true, false, ink,
                          rt::TextStyle::Align::Center));
    prompt->addChild(text(kMessage, px + 30, py + 86, panelW - 60, 120, 24, false, true, ink,
                          rt::TextStyle::Align::Center));

    // One callback shared by all the buttons, so that emptying it through one of them empties it
    // for the others. The handlers hold the prompt weakly, because they live inside its own
    // children and a strong reference would keep it alive in a cycle.
    auto once = std::make_shared<std::function<void(RatingChoice)>>(std::move(answer));
    std::weak_ptr<rt::Node> weak = prompt;
    struct Choice {
        const char* name;
        const char* label;
        RatingChoice choice;
        bool primary;
    };
    const Choice choices[] = {{"rateNow", "Rate now", RatingChoice::Rate, true},
                              {"later", "Remind me later", RatingChoice::Later, false},
                              {"never", "No, thanks", RatingChoice::Never, false}};
    // Buttons start 20 below the message, which ends at 206, and step by 80: 64 of height and a
    // gap of 16. The last one ends at 450 of the panel's 470.
    double y = py + 226;
    for (const Choice& c : choices) {
        auto button = std::make_shared<rt::Clip>();
        button->setName(c.name);
        button->setX(px + 60);
        button->setY(y);
        button->addChild(rect(0, 0, panelW - 120, 64, c.primary ? accent : pale, 32));
        button->addChild(text(c.label, 0, 0, panelW - 120, 64, 26, c.primary, false,
                              c.primary ? rt::Color{1, 1, 1, 1} : ink,
                              rt::TextStyle::Align::Center));
        // Copied out because the choices array is gone by the time a click arrives.
        RatingChoice choice = c.choice;
        button->addEventListener(rt::EventType::Click, kKey, [weak, once, choice](rt::Event&) {
            auto self = weak.lock();
            if (!self || !*once) return;
            // The callback is moved out and the prompt detached before the call, so an answer that
            // asks again finds neither in its way.
            auto fn = std::exchange(*once, nullptr);
            self->removeFromParent();
            fn(choice);
        });
        prompt->addChild(button);
        y += 80;
    }
    // Nothing beneath the prompt, the whole-display listeners included, sees the pointer.
    for (auto type : {rt::EventType::PointerDown, rt::EventType::PointerMove,
                      rt::EventType::PointerUp, rt::EventType::Click})
        prompt->addEventListener(type, kKey, [](rt::Event& e) { e.stopPropagation(); });
    root->addChild(prompt);
    return true;
}

}  // namespace platform::desktop
