#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/Geometry.h"

namespace rt {
class Node;
class Stage;
}  // namespace rt

namespace rt::render {

// What a drawing of the display would show, as a flat list in painting order: one entry for
// each picture, shape and label that would be drawn, with a digest of everything that decides
// its pixels (content, place on the stage, opacity) and the box it may paint, in design units.
// Two lists that are equal draw the same pixels, whichever nodes made them: a frame that
// replaced a child with an identical one, or moved nothing, needs no drawing.
class DisplayList {
  public:
    struct Entry {
        uint64_t digest = 0;
        Rect box;
        bool operator==(const Entry& o) const { return digest == o.digest; }
    };

    static DisplayList of(const Stage& stage);
    static DisplayList of(const Node& root, double width, double height);

    const std::vector<Entry>& entries() const { return _entries; }
    bool empty() const { return _entries.empty() && !_valid; }

    // The part of the display that differs between `drawn` and `now`, cut to the display, or
    // nothing when they show the same. An invalid `drawn` (nothing drawn yet) is the whole
    // display.
    static std::optional<Rect> damage(const DisplayList& drawn, const DisplayList& now);

  private:
    std::vector<Entry> _entries;
    double _width = 0, _height = 0;
    bool _valid = false;
};

}  // namespace rt::render
