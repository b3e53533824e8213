#pragma once
#include "runtime/Geometry.h"

namespace platform::sdl {

// Where the design area sits in a window of a given pixel size when it is shown whole, scaled by
// one factor in both directions ("show all"), centred, with borders on the two sides that are
// left over.
struct Letterbox {
    double scale = 1;
    double offsetX = 0, offsetY = 0;  // pixels from the window's top-left to the design origin
    double designW = 0, designH = 0;
    int pixelW = 0, pixelH = 0;  // the drawable's size

    static Letterbox fit(double designW, double designH, int pixelW, int pixelH);

    // The transform from design units to window pixels, for drawing.
    rt::Transform base() const { return {scale, scale, offsetX, offsetY}; }
    // The design area in window pixels.
    rt::Rect content() const { return {offsetX, offsetY, designW * scale, designH * scale}; }
    // A window pixel position in design units; points on the borders map outside the area.
    rt::Point toDesign(double px, double py) const { return base().invert({px, py}); }
    // A position in window coordinates, in design units. Window coordinates are points, and on
    // a high-density display the drawable has several pixels to a point: the window measures
    // `windowW` x `windowH` points.
    rt::Point fromWindow(double wx, double wy, int windowW, int windowH) const;
};

}  // namespace platform::sdl
