#include "app/SpeakingItem.h"

#include "runtime/Button.h"
#include "runtime/Clip.h"

namespace app {

std::weak_ptr<rt::Node> SpeakingItem::s_item;
std::weak_ptr<rt::Node> SpeakingItem::s_reel;

void SpeakingItem::show(rt::Node& item, bool lit) {
    if (auto* button = dynamic_cast<rt::Button*>(&item)) return button->setLatched(lit);
    if (rt::Node* glow = item.childByName("mcLit")) glow->setVisible(lit);
}

void SpeakingItem::light(rt::Node& item, rt::Clip& reel) {
    dark();
    show(item, true);
    s_item = item.weak();
    s_reel = reel.weak();
}

void SpeakingItem::dark() {
    if (auto item = s_item.lock()) show(*item, false);
    s_item.reset();
    s_reel.reset();
}

void SpeakingItem::reelStopped(const rt::Clip& reel) {
    if (s_reel.lock().get() == &reel) dark();
}

rt::Node* SpeakingItem::current() {
    auto item = s_item.lock();
    return item && item->onStage() ? item.get() : nullptr;
}

}  // namespace app
