#pragma once
#include <memory>
#include <vector>

#include "runtime/Node.h"
#include "runtime/Symbols.h"

namespace rt {

// Vector drawing: rectangles, circles, ellipses, polygons and lines. Shapes draw but are never
// pointer targets themselves; a hit on a shape goes to the nearest interactive ancestor.
class Shape : public Node {
  public:
    Shape();
    const std::vector<ShapeItem>& items() const { return _items; }
    void setItems(std::vector<ShapeItem> items);
    void addItem(ShapeItem item);
    void clear();
    // A filled circle (touch marks, the recorder's marks).
    void drawCircle(double cx, double cy, double r, Color fill);
    // A filled rectangle, its corners rounded by `radius`.
    void drawRect(double x, double y, double w, double h, Color fill, double radius = 0);

    Rect localBounds() const override;
    bool hitContent(double lx, double ly) const override;

    // A picture of the items kept by the renderer, which redraws it when the version or the
    // drawing scale changes.
    struct RasterCache;
    RasterCache* rasterCache() const { return _raster.get(); }
    void setRasterCache(std::shared_ptr<RasterCache> cache) const { _raster = std::move(cache); }
    std::weak_ptr<RasterCache> rasterCacheRef() const { return _raster; }
    unsigned version() const { return _version; }

  private:
    void changed();
    std::vector<ShapeItem> _items;
    Rect _bounds;
    unsigned _version = 1;
    mutable std::shared_ptr<RasterCache> _raster;
};

}  // namespace rt
