/*
 * Tracks pictures by weak reference, so the pool keeps none alive; hold() adds bytes without
 * checking the budget, so makeRoom() has to come first.
 */
#include "runtime/render/LargePictures.h"

#include <algorithm>

#include "runtime/render/ShapeCache.h"

namespace rt::render {

bool LargePictures::makeRoom(size_t need) {
    if (need > kBudget) return false;
    while (_bytes + need > kBudget) {
        // Expired entries go first because the comparison below dereferences each lock().
        std::erase_if(_held, [](const auto& w) { return w.expired(); });
        auto oldest = std::min_element(
            _held.begin(), _held.end(),
            [](const auto& a, const auto& b) { return a.lock()->lastUse < b.lock()->lastUse; });
        if (oldest == _held.end()) return false;
        // Erasing the entry leaves _bytes as it is; only released() lowers it.
        oldest->lock()->release();
        _held.erase(oldest);
    }
    return true;
}

void LargePictures::hold(const std::shared_ptr<Shape::RasterCache>& cache) {
    cache->large = true;
    cache->pool = this;
    _bytes += cache->bytes;
    _held.push_back(cache);
}

void LargePictures::dropAll() {
    for (auto& w : _held)
        if (auto c = w.lock()) c->release();
    _held.clear();
}

}  // namespace rt::render
