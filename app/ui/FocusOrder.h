#pragma once
#include <vector>

#include "runtime/Geometry.h"

namespace rt {
class Node;
class Stage;
}  // namespace rt

namespace app {

// The controls of `layer` a keyboard can reach, in the order Tab visits them.
//
// A control is a shown node with a click or release listener of its own that a tap at the
// centre of its box would reach: what an overlay covers is left out, as it is for a finger.
//
// Reading order: controls are grouped into rows from the top (a control whose centre lies above
// the bottom of the row's first control joins that row); a row reads left to right, as the
// English chrome does, unless most of its controls belong to a page of the book (the content
// clip showing a page rather than the index), which reads right to left as its Arabic does.
std::vector<rt::Node*> focusOrder(const rt::Stage& stage, rt::Node& layer);

// Whether `node` is one of `focusOrder`'s controls of `layer` now.
bool reachableControl(const rt::Stage& stage, const rt::Node& layer, const rt::Node& node);

// Where a tap on `control` lands: the centre of the part of its box on the display.
rt::Point tapPoint(const rt::Stage& stage, const rt::Node& control);

// The list that `control` scrolls with (the nearest node above it taking the wheel), when that
// list holds a control that it has scrolled out of reach beyond `control` in the direction
// `step` (+1 down the list, -1 up it); else null.
rt::Node* listBeyond(const rt::Stage& stage, rt::Node& layer, const rt::Node& control, int step);

}  // namespace app
