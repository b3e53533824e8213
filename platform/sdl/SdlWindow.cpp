#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::sdl {

namespace {
// A portrait phone's proportions at a size most desktop screens show whole.
constexpr int kDefaultW = 450;
constexpr int kDefaultH = 800;
}  // namespace

SdlWindow::SdlWindow(double designW, double designH, rt::Color background, Paint paint)
    : _designW(designW), _designH(designH), _background(background), _paint(std::move(paint)) {}

SdlWindow::~SdlWindow() {
    if (_surface) cairo_surface_destroy(_surface);
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
}

bool SdlWindow::open(const std::string& title, std::string& error) {
    int w = kDefaultW, h = kDefaultH;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 9 / 10) {
        // A short screen gets a smaller window of the same shape rather than one that overflows.
        h = usable.h * 9 / 10;
        w = h * kDefaultW / kDefaultH;
    }
    _window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(_window, 120, 120);
    // No vsync: the host paces its own frames and sleeps when nothing moves, which a blocking
    // present would defeat.
    _renderer = SDL_CreateRenderer(_window, -1, 0);
    if (!_renderer) {
        error = std::string("cannot draw into the window: ") + SDL_GetError();
        return false;
    }
    updateSize();
    return true;
}

void SdlWindow::toggleFullScreen() {
    if (!_window) return;
    bool full = (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

unsigned SdlWindow::id() const { return _window ? SDL_GetWindowID(_window) : 0; }

bool SdlWindow::updateSize() {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(_renderer, &pw, &ph);
    pw = std::max(pw, 1);
    ph = std::max(ph, 1);
    if (pw == _pixelW && ph == _pixelH && _surface && _texture) return false;
    _pixelW = pw;
    _pixelH = ph;
    _box = Letterbox::fit(_designW, _designH, pw, ph);
    if (_surface) cairo_surface_destroy(_surface);
    if (_texture) SDL_DestroyTexture(_texture);
    _surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
    // cairo's 32-bit pixels are native-endian words, which is what SDL's packed formats mean.
    _texture =
        SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, pw, ph);
    return true;
}

void SdlWindow::paint(const SDL_Rect* area) {
    cairo_t* cr = cairo_create(_surface);
    if (area) {
        cairo_rectangle(cr, area->x, area->y, area->w, area->h);
        cairo_clip(cr);
    } else {
        cairo_set_source_rgb(cr, kBorder.r, kBorder.g, kBorder.b);
        cairo_paint(cr);
    }
    rt::Rect c = _box.content();
    cairo_rectangle(cr, c.x, c.y, c.w, c.h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, _background.r, _background.g, _background.b);
    cairo_paint(cr);
    if (_paint) _paint(cr, _box);
    cairo_destroy(cr);
    cairo_surface_flush(_surface);
}

void SdlWindow::show(const SDL_Rect* area) {
    // Only the changed rows go up to the texture; the copy to the screen is whole, since a
    // renderer's back buffer keeps nothing between presents.
    const unsigned char* data = cairo_image_surface_get_data(_surface);
    int stride = cairo_image_surface_get_stride(_surface);
    if (area) data += static_cast<size_t>(area->y) * stride + static_cast<size_t>(area->x) * 4;
    SDL_UpdateTexture(_texture, area, data, stride);
    SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    SDL_RenderPresent(_renderer);
}

void SdlWindow::draw() {
    if (!_renderer) return;
    updateSize();
    paint();
    show();
}

SDL_Rect SdlWindow::pixelsOf(const rt::Rect& area) const {
    // One pixel more on every side covers antialiased edges that fall across the rounding.
    double x0 = std::floor(_box.offsetX + area.x * _box.scale) - 1;
    double y0 = std::floor(_box.offsetY + area.y * _box.scale) - 1;
    double x1 = std::ceil(_box.offsetX + (area.x + area.w) * _box.scale) + 1;
    double y1 = std::ceil(_box.offsetY + (area.y + area.h) * _box.scale) + 1;
    x0 = std::max(x0, 0.0);
    y0 = std::max(y0, 0.0);
    x1 = std::min(x1, static_cast<double>(_pixelW));
    y1 = std::min(y1, static_cast<double>(_pixelH));
    if (x1 <= x0 || y1 <= y0) return {0, 0, 0, 0};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

void SdlWindow::draw(const rt::Rect& area) {
    if (!_renderer) return;
    if (updateSize()) {
        paint();
        show();
        return;
    }
    SDL_Rect r = pixelsOf(area);
    if (r.w <= 0 || r.h <= 0) return;
    paint(&r);
    show(&r);
}

void SdlWindow::refresh() {
    if (!_renderer) return;
    if (updateSize()) paint();
    show();
}

rt::Point SdlWindow::fromWindow(double wx, double wy) const {
    int ww = 1, wh = 1;
    if (_window) SDL_GetWindowSize(_window, &ww, &wh);
    // Window coordinates are in points; on a high-density screen a point is several pixels.
    double px = wx * _pixelW / std::max(ww, 1);
    double py = wy * _pixelH / std::max(wh, 1);
    return _box.toDesign(px, py);
}

rt::Point SdlWindow::fromNormalized(double nx, double ny) const {
    return _box.toDesign(nx * _pixelW, ny * _pixelH);
}

}  // namespace platform::sdl
