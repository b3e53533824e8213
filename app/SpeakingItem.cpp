/*
 * Lights one item at a time, remembering it and its reel by weak pointers so that neither is kept
 * alive.
 */
#include "app/SpeakingItem.h"

#include "runtime/Button.h"
#include "runtime/Clip.h"

namespace app {

void SpeakingItem::show(rt::Node& item, bool lit) {
    if (auto* button = dynamic_cast<rt::Button*>(&item)) return button->setLatched(lit);
    if (rt::Node* glow = item.childByName("mcLit")) glow->setVisible(lit);
}

void SpeakingItem::light(rt::Node& item, rt::Clip& reel) {
    // Goes first, so that lighting the same item again leaves it lit.
    dark();
    show(item, true);
    _item = item.weak();
    _reel = reel.weak();
    if (_onLight) _onLight(item);
}

void SpeakingItem::dark() {
    if (auto item = _item.lock()) show(*item, false);
    _item.reset();
    _reel.reset();
}

// Another reel's stop, such as an earlier item's, changes nothing.
void SpeakingItem::reelStopped(const rt::Clip& reel) {
    if (_reel.lock().get() == &reel) dark();
}

rt::Node* SpeakingItem::current() const {
    auto item = _item.lock();
    return item && item->onStage() ? item.get() : nullptr;
}

}  // namespace app
