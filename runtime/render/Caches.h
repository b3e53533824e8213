#pragma once

namespace rt {
class Node;
}

namespace rt::render {

// Frees what the renderer keeps between frames for the tree under `root`: the pictures of
// shapes (and those its render context keeps by symbol) and the laid-out text. Each is made again
// the next time it is drawn. Pictures of bitmaps are held only while a bitmap shows them, so there
// is nothing more to let go of.
void dropCaches(Node& root);

}  // namespace rt::render
