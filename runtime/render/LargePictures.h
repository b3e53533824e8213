#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/Shape.h"

namespace rt::render {

// The pictures of large shapes, held within a budget for all of them together; the least
// recently drawn goes first. Used by one drawing at a time.
class LargePictures {
  public:
    static constexpr size_t kBudget = 16u << 20;

    // Room for `need` more bytes, made by giving up the pictures drawn longest ago; false when
    // even all of them would not make it.
    bool makeRoom(size_t need);
    // Counts a picture just made for `cache`, which the pool gives up when it needs the room.
    void hold(const std::shared_ptr<Shape::RasterCache>& cache);
    // A held picture let go by its cache.
    void released(size_t bytes) { _bytes -= bytes; }
    void dropAll();
    // The next value of the drawing clock, for a picture drawn now.
    uint64_t tick() { return ++_clock; }
    size_t bytes() const { return _bytes; }

  private:
    size_t _bytes = 0;
    uint64_t _clock = 0;
    std::vector<std::weak_ptr<Shape::RasterCache>> _held;
};

}  // namespace rt::render
