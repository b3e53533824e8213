#include "app/timeline/PageDialog.h"

#include <iterator>
#include <limits>

#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace app {

namespace {
constexpr double kWiringDelayMs = 100;
constexpr int kEnter = 13;
// A refused digit shakes the field: side to side, each swing this far from its place and this
// long, the last one home.
constexpr double kShakeSwings[] = {18, -18, 12, -8, 0};
constexpr double kSwingMs = 60;
// What the backdrop's dimming leaves of the exit cross above it.
constexpr double kDimmedExitAlpha = 0.4;
}  // namespace

PageDialog::PageDialog() {
    addFrameScript(1, [this] {
        if (rt::Stage* s = stage()) s->setTimeout(kWiringDelayMs, weak(), [this] { wireDialog(); });
    });
}

void PageDialog::wireDialog() {
    auto* input = child<rt::TextField>("txtPage");
    if (input) input->setRestrict("0-9");
    rt::Node* parent = this->parent();
    rt::Clip* content = parent ? parent->child<rt::Clip>("mcCon") : nullptr;
    if (content) {
        _content = content->weak();
        _totalFrames = content->totalFrames();
    }
    if (auto* max = child<rt::TextField>("txtMax")) max->setText(std::to_string(_totalFrames));
    if (auto* hint = child<rt::TextField>("txtPageHint")) {
        std::string text = hint->text();
        if (auto at = text.find("{}"); at != std::string::npos)
            text.replace(at, 2, std::to_string(_totalFrames));
        hint->setText(text);
    }
    if (input) _inputX = input->x();
    // No page number has more digits than the last one. A longer one is cut back before it is
    // drawn, however it was typed, and the dialog says why.
    if (rt::Stage* s = stage())
        s->addEnterFrame("PageDialog.digits." + std::to_string(serial()), weak(), [this] {
            refuseLongNumbers();
            dimTheExit();
        });
    // The backdrop closes the dialog, and so does its cancel button, the way out one can see.
    for (const char* name : {"mcPopBg", "btnCancel"})
        if (rt::Node* node = childByName(name))
            node->addEventListener(rt::EventType::Click, "closeHandler",
                                   [this](rt::Event& e) { closeHandler(e); });
    if (rt::Node* go = childByName("btnGo"))
        go->addEventListener(rt::EventType::Click, "goHandler",
                             [this](rt::Event& e) { goHandler(e); });
    if (input)
        input->addEventListener(rt::EventType::KeyDown, "keyHandler",
                                [this](rt::Event& e) { keyHandler(e); });
}

std::optional<long long> PageDialog::parsePage(const std::string& text) {
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Saturate: ten or more digits are still compared with the page range as a whole.
        if (n > (std::numeric_limits<long long>::max() - 9) / 10)
            n = std::numeric_limits<long long>::max();
        else
            n = n * 10 + (c - '0');
    }
    return n;
}

void PageDialog::keyHandler(rt::Event& e) {
    if (e.charCode == kEnter) go();
}

void PageDialog::goHandler(rt::Event&) { go(); }

void PageDialog::go() {
    auto* input = child<rt::TextField>("txtPage");
    auto content = _content.lock();
    if (!input || !content) return;
    // Typed since the last displayed frame: cut back first, as the child will see it.
    refuseLongNumbers();
    std::optional<long long> page = parsePage(input->text());
    if (!page || *page < 1 || *page > _totalFrames) return;
    close();
    static_cast<rt::Clip*>(content.get())->gotoAndStop(static_cast<int>(*page));
    if (context()) context()->refreshPage();
}

void PageDialog::closeHandler(rt::Event&) { close(); }

void PageDialog::refuseLongNumbers() {
    auto* input = child<rt::TextField>("txtPage");
    auto* hint = child<rt::TextField>("txtPageHint");
    if (!visible()) {
        if (hint) hint->setVisible(false);
        return;
    }
    const size_t most = std::to_string(_totalFrames).size();
    if (!input || _totalFrames < 1 || input->text().size() <= most) return;
    input->setText(input->text().substr(0, most));
    if (hint) hint->setVisible(true);
    input->setX(_inputX);
    shake(0);
}

void PageDialog::shake(size_t swing) {
    auto* input = child<rt::TextField>("txtPage");
    rt::Stage* s = stage();
    if (!input || !s || swing >= std::size(kShakeSwings)) return;
    std::weak_ptr<rt::Node> weak = this->weak();
    s->tween(input->self(), rt::TweenProp::X, _inputX + kShakeSwings[swing], kSwingMs,
             rt::Ease::ExpoOut, [weak, swing] {
                 if (auto self = std::dynamic_pointer_cast<PageDialog>(weak.lock()))
                     self->shake(swing + 1);
             });
}

void PageDialog::dimTheExit() {
    // The exit cross stands above the dialog, so the backdrop cannot dim it: it is dimmed here,
    // and while dimmed it takes no tap, as nothing else behind the dialog does.
    rt::Node* parent = this->parent();
    rt::Node* exit = parent ? parent->childByName("btnClose") : nullptr;
    if (!exit) return;
    const bool dimmed = visible();
    const double alpha = dimmed ? kDimmedExitAlpha : 1;
    if (exit->alpha() != alpha) exit->setAlpha(alpha);
    if (exit->mouseEnabled() == dimmed) exit->setMouseEnabled(!dimmed);
}

void PageDialog::close() {
    setVisible(false);
    // What the dialog covered is under the finger now; a second tap is not for it.
    if (context()) context()->holdTaps();
}

}  // namespace app
