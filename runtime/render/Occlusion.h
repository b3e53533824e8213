#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "runtime/Geometry.h"

typedef struct _cairo cairo_t;

namespace rt::render {

// A rectangle of whole device pixels, [x0, x1) x [y0, y1).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool overlaps(const PixelBox& o) const {
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

// Overdraw removal for one frame. The frame is walked twice: the first walk only lists each
// paint (the box it may touch on the target and the parts of it that end fully opaque), the
// second draws, and each paint leaves out the pixels that a later paint covers opaquely, since
// nothing of it would show there. A page is a stack of full-screen layers (background, page
// colour, card, tiles); at phone densities filling each of them whole costs several times the
// frame itself.
//
// What is left out is only ever painted over whole by an opaque paint in the same operator, so
// the frame's pixels are those of drawing everything. A paint inside a translucent group covers
// nothing (the group is blended with what lies below).
class Occlusion {
  public:
    // Off draws everything, with nothing listed (a node drawn on its own, an icon).
    enum class Mode { Off, Listing, Drawing };

    Mode mode() const { return _mode; }
    bool listing() const { return _mode == Mode::Listing; }
    void start() { _mode = Mode::Listing; }
    // From listing to drawing: the same walk again, paint for paint.
    void finishListing();

    // Listing: one paint whose marks lie within `box` (user units of `cr`) widened by `pad`
    // device pixels on every side.
    void list(cairo_t* cr, const Rect& box, double pad);
    // Listing: a rectangle (user units) that the last listed paint leaves fully opaque, where
    // the paint lands `shift` device pixels from its exact place (a picture copied to whole
    // pixels) and its edges may fall `margin` device pixels inside the rectangle (curves
    // flattened). Cut to the current clip and to the whole pixels inside.
    void cover(cairo_t* cr, const Rect& opaque, Point shift = {}, double margin = 0);
    void enterTranslucent() { ++_translucent; }
    void leaveTranslucent() { --_translucent; }

    // Drawing: the next paint; false when later opaque paints hide all of it. A paint is
    // either left out whole or drawn with parts of it left out exactly (pictures copied box by
    // box, the insides of fills filled box by box); nothing is clipped, so every pixel drawn is
    // the one that drawing everything would give.
    bool next();
    // Of `area` (device pixels), what later opaque paints leave showing of the current paint,
    // as boxes that do not overlap; nothing when they hide none of it.
    std::optional<std::vector<PixelBox>> showing(const PixelBox& area);
    // The current paint's listed box.
    PixelBox box() const;
    // What the current paint itself leaves fully opaque, as listed.
    std::vector<PixelBox> ownCovers() const;
    // `area` (boxes that do not overlap) cut into what lies inside `by` and what lies outside.
    static void split(const std::vector<PixelBox>& area, const std::vector<PixelBox>& by,
                      std::vector<PixelBox>& inside, std::vector<PixelBox>& outside);

    // The whole pixels of `r` (user units of `cr`, no rotation) shifted by `shift` device
    // pixels, less `margin` on every side, that lie inside the current clip; nothing when the
    // clip is not one rectangle.
    static std::optional<PixelBox> inside(cairo_t* cr, const Rect& r, Point shift = {},
                                          double margin = 0);

    // How many paints the last drawing left out whole, and how many in part.
    size_t skipped() const { return _skipped; }
    size_t partial() const { return _partial; }
    size_t paints() const { return _paints.size(); }

  private:
    struct Cover {
        size_t paint;
        PixelBox box;
    };
    static PixelBox deviceBox(cairo_t* cr, const Rect& r);
    static PixelBox clipBox(cairo_t* cr);
    std::optional<std::vector<PixelBox>> uncovered(const PixelBox& area) const;

    Mode _mode = Mode::Off;
    int _translucent = 0;
    std::vector<PixelBox> _paints;
    std::vector<Cover> _covers;  // in painting order
    size_t _next = 0;
    size_t _current = 0;
    bool _partialCounted = false;
    size_t _skipped = 0, _partial = 0;
};

}  // namespace rt::render
