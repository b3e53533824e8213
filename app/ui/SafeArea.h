#pragma once

namespace platform {
struct Insets;
}

namespace rt {
class Clip;
class Node;
}  // namespace rt

namespace app {

// Keeps the reader's bars and every control on them clear of a notch, rounded corners and a
// home bar: the host's safe area insets push them inwards, and each bar shows its outer colour
// in the inset it leaves.
class SafeArea {
  public:
    enum class Edge { Top, Bottom };
    // The reader's bars and controls, fresh on every entry into the reader.
    static void placeReader(rt::Clip& root, const platform::Insets& safe);
    // One control standing at the top or the bottom edge; inwards from the left or the right as
    // it stands in the left or the right half.
    static void placeControl(rt::Node& control, Edge edge, const platform::Insets& safe);
};

}  // namespace app
