/*
 * Shifts the reader's bars and controls inwards by the safe area insets, looking each up by name
 * on the root and passing over those that are absent. The shifts add to the current positions, so
 * a second call on the same clips would move them twice.
 */
#include "app/ui/SafeArea.h"

#include "platform/Services.h"
#include "runtime/Clip.h"

namespace app {

namespace {

constexpr double kDesignWidth = 750;

const char* const kTopControls[] = {"btnBack", "btnHelp"};
const char* const kBottomControls[] = {"btnNext", "btnPause", "mcLoop",
                                       "txtPage", "btnPage",  "btnPrev"};

// Moves a bar by its inset and shows its edge colour behind where it stood.
void placeBar(rt::Node* bar, double shift) {
    if (!bar) return;
    bar->setY(bar->y() + shift);
    // The fill shows only when the bar has really moved; a zero inset leaves no strip to cover.
    if (rt::Node* fill = bar->childByName("mcFill")) fill->setVisible(shift != 0);
}

}  // namespace

void SafeArea::placeControl(rt::Node& control, Edge edge, const platform::Insets& safe) {
    control.setY(control.y() + (edge == Edge::Top ? safe.top : -safe.bottom));
    // With insets of 20 on both sides, x = 40 becomes 60 and x = 600 becomes 580; x = 375 counts
    // as the right half.
    control.setX(control.x() + (control.x() < kDesignWidth / 2 ? safe.left : -safe.right));
}

void SafeArea::placeReader(rt::Clip& root, const platform::Insets& safe) {
    if (rt::Node* bars = root.childByName("mcBars")) {
        placeBar(bars->childByName("mcTopBar"), safe.top);
        placeBar(bars->childByName("mcBottomBar"), -safe.bottom);
    }
    for (const char* name : kTopControls)
        if (rt::Node* control = root.childByName(name)) placeControl(*control, Edge::Top, safe);
    for (const char* name : kBottomControls)
        if (rt::Node* control = root.childByName(name)) placeControl(*control, Edge::Bottom, safe);
}

}  // namespace app
