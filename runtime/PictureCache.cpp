/*
 * Shares decoded pictures by key without keeping them alive: keep stores a weak reference, and
 * find drops an entry whose picture is gone.
 */
#include "runtime/PictureCache.h"

namespace rt {

std::shared_ptr<cairo_surface_t> PictureCache::find(const std::string& key) {
    std::lock_guard lock(_lock);
    auto it = _pictures.find(key);
    if (it == _pictures.end()) return nullptr;
    if (auto s = it->second.lock()) return s;
    _pictures.erase(it);
    return nullptr;
}

void PictureCache::keep(const std::string& key, const std::shared_ptr<cairo_surface_t>& picture) {
    std::lock_guard lock(_lock);
    _pictures[key] = picture;
}

}  // namespace rt
