/*
 * Keeps the chosen clip of a set in its "on" frame and the others in "off". A click on an added
 * clip runs setSelection first and onClick after it, so the listener already sees the new
 * selection. Clips are held weakly, so the group does not keep them alive.
 */
#include "runtime/RadioGroup.h"

namespace rt {

RadioGroup::RadioGroup(std::string name) : _name(std::move(name)) {}

void RadioGroup::addButton(const std::shared_ptr<Clip>& button) {
    if (!button) return;
    _buttons.push_back(button);
    // With its children shut off, a hit on a label or picture inside makes the button itself the
    // target.
    button->setMouseChildren(false);
    if (button->frameOfLabel("off")) button->gotoAndStop("off");
    std::weak_ptr<Clip> weak = button;
    button->addEventListener(EventType::Click, "radioGroup:" + _name, [this, weak](Event& ev) {
        auto b = weak.lock();
        if (!b) return;
        setSelection(b.get());
        if (onClick) onClick(ev);
    });
}

Clip* RadioGroup::selection() const { return _selected.lock().get(); }

void RadioGroup::setSelection(Clip* button) {
    for (auto& w : _buttons) {
        auto b = w.lock();
        if (!b) continue;
        bool on = b.get() == button;
        if (on) _selected = b;
        const char* label = on ? "on" : "off";
        if (b->frameOfLabel(label)) b->gotoAndStop(label);
    }
}

std::string RadioGroup::selectedValue() const {
    auto b = _selected.lock();
    if (!b) return {};
    std::string v = b->prop("value");
    return v.empty() ? b->prop("label") : v;
}

}  // namespace rt
