/*
 * Wires the press feedback from a script on frame 1: pointer down scales the clip to 1.1 both
 * ways, pointer up sets both scales to 1.
 */
#include "app/timeline/BackButton.h"

namespace app {

namespace {
constexpr double kPressedScale = 1.1;
}

BackButton::BackButton() {
    addFrameScript(1, [this] {
        addEventListener(rt::EventType::PointerDown, "btnBack.down", [this](rt::Event&) {
            setScaleX(kPressedScale);
            setScaleY(kPressedScale);
        });
        addEventListener(rt::EventType::PointerUp, "btnBack.up", [this](rt::Event&) {
            setScaleX(1);
            setScaleY(1);
        });
    });
}

}  // namespace app
