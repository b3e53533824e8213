#pragma once

namespace rt {
class Node;
}

namespace app {

class Lectern;

// The layer whose controls the keyboard moves over: the topmost of the parent gate, the
// credits overlay, the go-to-page dialog and the bookmark window that shows, else the whole
// document. What lies beneath a layer waits until it closes, as it does for a finger.
rt::Node* focusLayer(Lectern& document);

}  // namespace app
