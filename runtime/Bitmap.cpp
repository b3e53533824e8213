/*
 * Decodes PNGs into cairo surfaces and shows them on a node, sharing decoded pictures through the
 * render context's cache when there is one. A load looks in the cache first, decodes on a miss,
 * stores the result with keep() and ends in setSurface(), which also gets null on failure so that
 * the old picture goes away. The bundle overload reads bytes only on a miss, then hands them with
 * its key to loadPngBytes().
 */
#include "runtime/Bitmap.h"

#include <cairo.h>

#include <cstring>

#include "runtime/render/RenderContext.h"

namespace rt {

namespace {

struct ByteReader {
    const std::string& bytes;
    size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* r = static_cast<ByteReader*>(closure);
    // `at` never passes the size, so the subtraction cannot wrap. With 10 bytes of which 8 are
    // read, a request for 4 fails (4 > 2) and copies nothing.
    if (length > r->bytes.size() - r->at) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// A decoded picture, kept in `cache` (when there is one) under `key`; null when it did not
// decode.
std::shared_ptr<cairo_surface_t> keep(PictureCache* cache, const std::string& key,
                                      cairo_surface_t* raw) {
    // On failure cairo returns a surface in an error state, not null, so the status has to be
    // asked. Failures are not cached, so a later load tries again.
    if (cairo_surface_status(raw) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(raw) <= 0 || cairo_image_surface_get_height(raw) <= 0) {
        cairo_surface_destroy(raw);
        return nullptr;
    }
    std::shared_ptr<cairo_surface_t> s(raw, cairo_surface_destroy);
    if (cache) cache->keep(key, s);
    return s;
}

std::shared_ptr<cairo_surface_t> cached(PictureCache* cache, const std::string& key) {
    return cache ? cache->find(key) : nullptr;
}

}  // namespace

PictureCache* Bitmap::pictures() const {
    render::RenderContext* context = renderContext();
    return context ? &context->pictures() : nullptr;
}

Bitmap::Bitmap() : Node(NodeKind::Bitmap) { setMouseEnabled(false); }
Bitmap::~Bitmap() = default;

bool Bitmap::loadPng(const std::string& path) {
    PictureCache* cache = pictures();
    auto s = cached(cache, path);
    if (!s) s = keep(cache, path, cairo_image_surface_create_from_png(path.c_str()));
    bool ok = s != nullptr;
    setSurface(std::move(s));
    return ok;
}

bool Bitmap::loadPngBytes(const std::string& bytes, const std::string& key) {
    PictureCache* cache = pictures();
    auto s = cached(cache, key);
    if (!s) {
        ByteReader reader{bytes};
        s = keep(cache, key, cairo_image_surface_create_from_png_stream(readBytes, &reader));
    }
    bool ok = s != nullptr;
    setSurface(std::move(s));
    return ok;
}

bool Bitmap::loadPng(const ByteSource& bundle, const std::string& name) {
    // The key names the bundle too: two bundles (tests) may hold different files of one name.
    const std::string key = bundle.describe(normalBundleName(name));
    if (auto s = cached(pictures(), key)) {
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
        // Once taken from a picture, this size stays when a picture of another size follows,
        // because the box is then no longer empty.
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
    // The edges count as inside: a 40 by 20 box is hit at (40, 20). Transparent pixels count too,
    // as only the box is tested.
    return _w > 0 && _h > 0 && lx >= 0 && ly >= 0 && lx <= _w && ly <= _h;
}

}  // namespace rt
