#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "runtime/Geometry.h"

typedef struct _cairo cairo_t;

namespace rt::render {

struct PixelBox;

// The pixel work of one app's drawing since it started: pixels rasterised (fills, strokes,
// text, pictures made) and pixels copied (pictures and bitmaps put down, translucent groups
// blended). They are counted from the boxes each paint covers on its target, cut to the clip,
// so the same drawing always gives the same counts: a drawing that makes nothing anew can be
// told from one that does without timing either. Read from any thread.
class PixelCounts {
  public:
    uint64_t rasterised() const { return _rasterised.load(std::memory_order_relaxed); }
    uint64_t copied() const { return _copied.load(std::memory_order_relaxed); }

    // While one lives, drawing on its thread counts into `counts`; a null `counts` leaves the
    // drawing counted where it was (a node drawn inside a drawing of the display).
    class Counting {
      public:
        explicit Counting(PixelCounts* counts);
        ~Counting();
        Counting(const Counting&) = delete;
        Counting& operator=(const Counting&) = delete;

      private:
        PixelCounts* _previous;
    };

    // The device pixels of `box` (user units of `cr`, no rotation) inside the current clip,
    // rounded out, counted into the drawing under way on this thread, if any.
    static void rasterisedIn(cairo_t* cr, const Rect& box);
    static void copiedIn(cairo_t* cr, const Rect& box);
    static void rasterised(uint64_t pixels);
    static void copied(const std::vector<PixelBox>& boxes);
    static uint64_t areaOf(const std::vector<PixelBox>& boxes);
    // The pixels of `box` that `cr`'s clip leaves, whole pixels rounded out.
    static uint64_t pixelsIn(cairo_t* cr, const Rect& box);

  private:
    std::atomic<uint64_t> _rasterised{0}, _copied{0};
};

}  // namespace rt::render
