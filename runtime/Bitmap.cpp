/*
 * Loads PNG pictures for bitmaps and shares the decoded pixels through a cache keyed by text. Each
 * load looks in the cache first, decodes only on a miss, and ends in setSurface, which also takes
 * the null of a failed load so that the old picture does not linger. The cache holds weak
 * references while bitmaps hold the strong ones. Hit testing and bounds go by the box alone, not
 * by the pixels.
 */
#include "runtime/Bitmap.h"

#include <cairo.h>

#include <cstring>
#include <map>

namespace rt {

namespace {

// Pictures by file, held weakly: a picture is read once while any bitmap shows it and freed
// with the last one.
std::map<std::string, std::weak_ptr<cairo_surface_t>>& pictureCache() {
    static std::map<std::string, std::weak_ptr<cairo_surface_t>> cache;
    return cache;
}

std::shared_ptr<cairo_surface_t> cached(const std::string& key) {
    auto& cache = pictureCache();
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    if (auto s = it->second.lock()) return s;
    // The last bitmap with this picture is gone. Dead entries are dropped only when their key is
    // asked for again.
    cache.erase(it);
    return nullptr;
}

// Holds a reference, so the bytes must outlive the decoding; cairo reads them all within the
// create call.
struct ByteReader {
    const std::string& bytes;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<ByteReader*>(closure);
    // `at` never passes the end, so the subtraction cannot wrap. A request for more than is left
    // is an error, which makes a truncated PNG fail.
    if (length > r->bytes.size() - r->at) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// Takes over `raw` in every case: it is either destroyed here or owned by the returned pointer.
// Failures are not cached, so a later load tries again.
std::shared_ptr<cairo_surface_t> keep(const std::string& key, cairo_surface_t* raw) {
    // On failure cairo returns an error surface, not null, so the status has to be asked.
    if (cairo_surface_status(raw) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(raw) <= 0 || cairo_image_surface_get_height(raw) <= 0) {
        cairo_surface_destroy(raw);
        return nullptr;
    }
    std::shared_ptr<cairo_surface_t> s(raw, cairo_surface_destroy);
    pictureCache()[key] = s;
    return s;
}

std::shared_ptr<cairo_surface_t> readPng(const std::string& path) {
    if (auto s = cached(path)) return s;
    return keep(path, cairo_image_surface_create_from_png(path.c_str()));
}

}  // namespace

Bitmap::Bitmap() : Node(NodeKind::Bitmap) { setMouseEnabled(false); }
Bitmap::~Bitmap() = default;

bool Bitmap::loadPng(const std::string& path) {
    auto s = readPng(path);
    bool ok = s != nullptr;
    setSurface(std::move(s));
    return ok;
}

bool Bitmap::loadPngBytes(const std::string& bytes, const std::string& key) {
    // When the key is already cached, `bytes` is not looked at: one key must stand for one
    // content.
    auto s = cached(key);
    if (!s) {
        ByteReader reader{bytes};
        s = keep(key, cairo_image_surface_create_from_png_stream(readBytes, &reader));
    }
    bool ok = s != nullptr;
    setSurface(std::move(s));
    return ok;
}

bool Bitmap::loadPng(const ByteSource& bundle, const std::string& name) {
    // The key names the bundle too: two bundles (tests) may hold different files of one name.
    const std::string key = bundle.describe(normalBundleName(name));
    // Asked before the bundle, so a picture already in use costs no read.
    if (auto s = cached(key)) {
        setSurface(std::move(s));
        return true;
    }
    auto bytes = bundle.read(name);
    if (!bytes) {
        setSurface(nullptr);
        return false;
    }
    return loadPngBytes(*bytes, key);
}

void Bitmap::setSurface(std::shared_ptr<cairo_surface_t> surface) {
    _surface = std::move(surface);
    // A bitmap without a box of its own shows the picture at its natural size.
    if (_surface && _w <= 0 && _h <= 0 &&
        cairo_surface_get_type(_surface.get()) == CAIRO_SURFACE_TYPE_IMAGE) {
        _w = cairo_image_surface_get_width(_surface.get());
        _h = cairo_image_surface_get_height(_surface.get());
    }
    markDirty();
}

void Bitmap::setBox(double w, double h) {
    if (w == _w && h == _h) return;
    _w = w;
    _h = h;
    markDirty();
}

Rect Bitmap::localBounds() const { return {0, 0, _w, _h}; }

bool Bitmap::hitContent(double lx, double ly) const {
    // The edges count as inside, and an empty box is never hit.
    return _w > 0 && _h > 0 && lx >= 0 && ly >= 0 && lx <= _w && ly <= _h;
}

}  // namespace rt
