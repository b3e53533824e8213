#include "platform/sdl/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace platform::sdl {

Letterbox Letterbox::fit(double designW, double designH, int pixelW, int pixelH) {
    Letterbox box;
    box.designW = designW;
    box.designH = designH;
    box.pixelW = pixelW;
    box.pixelH = pixelH;
    if (designW <= 0 || designH <= 0 || pixelW <= 0 || pixelH <= 0) return box;
    box.scale = std::min(pixelW / designW, pixelH / designH);
    // Whole-pixel offsets keep the edges of the design area crisp instead of half-covered.
    box.offsetX = std::floor((pixelW - designW * box.scale) / 2);
    box.offsetY = std::floor((pixelH - designH * box.scale) / 2);
    return box;
}

rt::Point Letterbox::fromWindow(double wx, double wy, int windowW, int windowH) const {
    // Until the window has a size, a point is taken for a pixel.
    const double perPointX = windowW > 0 && pixelW > 0 ? static_cast<double>(pixelW) / windowW : 1;
    const double perPointY = windowH > 0 && pixelH > 0 ? static_cast<double>(pixelH) / windowH : 1;
    return toDesign(wx * perPointX, wy * perPointY);
}

}  // namespace platform::sdl
