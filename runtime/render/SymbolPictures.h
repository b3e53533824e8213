#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "runtime/Symbols.h"

typedef struct _cairo_surface cairo_surface_t;

namespace rt {
class Shape;
}

namespace rt::render {

// The pictures of shapes made from library symbols, kept by symbol and drawing scale rather than
// by node: a page's shapes are new nodes every time the page is entered, and their pictures are
// the same pixels each time. A picture is found only for a shape whose items are still the ones
// it was made from (code may have drawn over a shape since). Held within a budget, the least
// recently used going first; the shapes that show a picture hold it too, so giving one up frees
// it once they are gone. Locked: a drawing off the UI thread may share it.
class SymbolPictures {
  public:
    static constexpr size_t kBudget = 16u << 20;

    struct Found {
        cairo_surface_t* surface = nullptr;  // a new reference, for the caller to let go of
        double originX = 0, originY = 0;
    };
    // The picture kept for `shape` at this scale and flattening tolerance, if any.
    Found find(const Shape& shape, double sx, double sy, double tolerance);
    // Keeps (a reference to) a picture just made for `shape`; nothing for a shape without a
    // symbol, or a picture larger than the whole budget.
    void keep(const Shape& shape, double sx, double sy, double tolerance, cairo_surface_t* surface,
              double originX, double originY);
    void dropAll();
    size_t bytes() const;
    size_t count() const;

    SymbolPictures() = default;
    ~SymbolPictures();
    SymbolPictures(const SymbolPictures&) = delete;
    SymbolPictures& operator=(const SymbolPictures&) = delete;

  private:
    using Key = std::tuple<std::string, double, double, double>;
    struct Entry {
        std::vector<ShapeItem> items;
        cairo_surface_t* surface = nullptr;
        double originX = 0, originY = 0;
        size_t bytes = 0;
        uint64_t lastUse = 0;
    };
    void drop(std::map<Key, Entry>::iterator it);

    mutable std::mutex _lock;
    std::map<Key, Entry> _entries;
    size_t _bytes = 0;
    uint64_t _clock = 0;
};

}  // namespace rt::render
