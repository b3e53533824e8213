#include "app/timeline/PageDialog.h"

#include <limits>

#include "runtime/Stage.h"
#include "runtime/TextField.h"

namespace app {

namespace {
constexpr double kWiringDelayMs = 100;
constexpr int kEnter = 13;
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
    // No page number has more digits than the last one; more would only run out of the field.
    if (input) input->setMaxChars(static_cast<int>(std::to_string(_totalFrames).size()));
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
    std::optional<long long> page = parsePage(input->text());
    if (!page || *page < 1 || *page > _totalFrames) return;
    close();
    static_cast<rt::Clip*>(content.get())->gotoAndStop(static_cast<int>(*page));
    if (context()) context()->refreshPage();
}

void PageDialog::closeHandler(rt::Event&) { close(); }

void PageDialog::close() {
    setVisible(false);
    // What the dialog covered is under the finger now; a second tap is not for it.
    if (context()) context()->holdTaps();
}

}  // namespace app
