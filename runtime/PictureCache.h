#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace rt {

// Decoded pictures by name, held weakly: a picture is read once while any bitmap shows it and
// freed with the last one. Locked, so that bitmaps may be made on another thread than the one
// that draws.
class PictureCache {
  public:
    // The picture kept under `key`, or null.
    std::shared_ptr<cairo_surface_t> find(const std::string& key);
    void keep(const std::string& key, const std::shared_ptr<cairo_surface_t>& picture);

  private:
    std::mutex _lock;
    std::map<std::string, std::weak_ptr<cairo_surface_t>> _pictures;
};

}  // namespace rt
