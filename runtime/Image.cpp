#include "runtime/Image.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace rt {

bool Image::writePng(const std::string& path) const {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4)
        return false;
    // Our rows are exactly width * 4 bytes, which is cairo's stride for ARGB32; cairo only reads
    // the pixels here, the const_cast does not lead to a write.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
              cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

void Image::rgbaAt(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b, uint8_t& a) const {
    r = g = b = a = 0;
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    if (at + 4 > pixels.size()) return;
    uint32_t px;
    std::memcpy(&px, pixels.data() + at, 4);
    a = static_cast<uint8_t>(px >> 24);
    if (a == 0) return;
    auto unpremultiply = [&](uint32_t c) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    };
    r = unpremultiply((px >> 16) & 0xFF);
    g = unpremultiply((px >> 8) & 0xFF);
    b = unpremultiply(px & 0xFF);
}

}  // namespace rt
