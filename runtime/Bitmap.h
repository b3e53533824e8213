#pragma once
#include <memory>
#include <string>

#include "runtime/ByteSource.h"
#include "runtime/Node.h"
#include "runtime/PictureCache.h"

typedef struct _cairo_surface cairo_surface_t;

namespace rt {

// A picture drawn scaled into its box. The pixels are a cairo image surface, shared between
// the bitmaps of one render context (renderContext()) showing the same file.
class Bitmap : public Node {
  public:
    Bitmap();
    ~Bitmap() override;
    // Loads a PNG file; false (and an empty picture) when it cannot be read.
    bool loadPng(const std::string& path);
    // Loads the PNG file `name` of the bundle.
    bool loadPng(const ByteSource& bundle, const std::string& name);
    // Loads PNG bytes; `key` names them in the picture cache of the bitmap's render context
    // (bitmaps of one context with the same key share one picture; without a context the
    // picture is its own). False, and an empty picture, when they are not a PNG.
    bool loadPngBytes(const std::string& bytes, const std::string& key);
    void setSurface(std::shared_ptr<cairo_surface_t> surface);
    cairo_surface_t* surface() const { return _surface.get(); }
    // The box the picture is drawn into, in the node's own units.
    void setBox(double w, double h);
    double boxWidth() const { return _w; }
    double boxHeight() const { return _h; }
    bool smoothing = true;

    Rect localBounds() const override;
    bool hitContent(double lx, double ly) const override;

  private:
    // The render context's pictures, or null when the bitmap has no context yet.
    PictureCache* pictures() const;
    std::shared_ptr<cairo_surface_t> _surface;
    double _w = 0, _h = 0;
};

}  // namespace rt
