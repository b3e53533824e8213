#include "platform/sdl/SdlWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::sdl {

namespace {
// The window's size where no display tells its own: a portrait phone's proportions at a size
// most desktop screens show whole.
constexpr int kDefaultW = 450;
constexpr int kDefaultH = 800;

std::vector<WindowPlace> usableDisplays() {
    std::vector<WindowPlace> displays;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
            displays.push_back({r.x, r.y, r.w, r.h});
    }
    return displays;
}

}  // namespace

SdlWindow::SdlWindow(double designW, double designH, rt::Color background, Paint paint)
    : _designW(designW), _designH(designH), _background(background), _paint(std::move(paint)) {}

SdlWindow::~SdlWindow() {
    keepPlace();
    if (_surface) cairo_surface_destroy(_surface);
    if (_texture) SDL_DestroyTexture(_texture);
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_window) SDL_DestroyWindow(_window);
}

bool SdlWindow::open(const std::string& title, std::string& error) {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kDefaultW, h = kDefaultH;
    std::vector<WindowPlace> displays = usableDisplays();
    if (!_placeFile.empty()) _keptPlace = WindowPlace::read(_placeFile);
    if (_keptPlace) {
        // A display may be gone or smaller since: the window comes back where it can be seen.
        WindowPlace p = _keptPlace->fitted(displays);
        x = p.x;
        y = p.y;
        w = p.width;
        h = p.height;
    } else if (!displays.empty()) {
        WindowPlace p = WindowPlace::first(displays.front(), _designW, _designH);
        w = p.width;
        h = p.height;
    }
    _window = SDL_CreateWindow(title.c_str(), x, y, w, h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(_window, WindowPlace::kMinSize, WindowPlace::kMinSize);
    notePlace();
    // Where the window system puts it shows in the events to come.
    if (_keptPlace) _placing = WindowPlace{x, y, w, h};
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

void SdlWindow::settle() {
    WindowPlace p = *_placing;
    _placing.reset();
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(_window, &top, &left, &bottom, &right) != 0 ||
        !(top || left || bottom || right))
        return;
    // A window manager puts a new window's frame where its inside was asked to be, and the
    // frame may not fit where the inside did. With the frame known, the frame is brought onto
    // the displays and the inside stands where it was kept, as far as that allows.
    WindowPlace frame{p.x - left, p.y - top, p.width + left + right, p.height + top + bottom};
    frame = frame.fitted(usableDisplays());
    WindowPlace inside{frame.x + left, frame.y + top, frame.width - left - right,
                       frame.height - top - bottom};
    if (inside.width != p.width || inside.height != p.height)
        SDL_SetWindowSize(_window, inside.width, inside.height);
    SDL_SetWindowPosition(_window, inside.x, inside.y);
}

void SdlWindow::notePlace() {
    if (!_window) return;
    // The first move is the window system placing it; the place it settles at is noted next.
    if (_placing) {
        settle();
        return;
    }
    // Full screen and maximised are the desktop's sizes, not the window's own.
    if (SDL_GetWindowFlags(_window) &
        (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))
        return;
    WindowPlace p;
    SDL_GetWindowPosition(_window, &p.x, &p.y);
    SDL_GetWindowSize(_window, &p.width, &p.height);
    _place = p;
}

void SdlWindow::keepPlace() {
    // A window closed before the window system placed it keeps the place it was to have: where
    // it stands then may be only where the frame pushed it.
    if (!_placing) notePlace();
    // Written only when it changed: a start and a close alone leave the file as it was.
    if (_placeFile.empty() || !_place || _place == _keptPlace) return;
    if (_place->write(_placeFile)) _keptPlace = _place;
}

void SdlWindow::deviceReset() {
    if (_texture) SDL_DestroyTexture(_texture);
    _texture = nullptr;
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
    }
    // Each pixel is written once where it can be: the borders only beside the design area (the
    // pixels it covers whole excepted), and the design area by the stage's own drawing, which
    // paints its background under the tree. An edge pixel the area covers only in part gets
    // the border and then the area's edge over it.
    rt::Rect c = _box.content();
    const double x0 = std::ceil(c.x), y0 = std::ceil(c.y);
    const double x1 = std::floor(c.x + c.w), y1 = std::floor(c.y + c.h);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, 0, 0, _pixelW, _pixelH);
    if (x1 > x0 && y1 > y0) cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_set_source_rgb(cr, kBorder.r, kBorder.g, kBorder.b);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_rectangle(cr, c.x, c.y, c.w, c.h);
    cairo_clip(cr);
    if (_paint) {
        _paint(cr, _box);
    } else {
        cairo_set_source_rgb(cr, _background.r, _background.g, _background.b);
        cairo_paint(cr);
    }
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
    int ww = 0, wh = 0;
    if (_window) SDL_GetWindowSize(_window, &ww, &wh);
    return _box.fromWindow(wx, wy, ww, wh);
}

rt::Point SdlWindow::fromNormalized(double nx, double ny) const {
    return _box.toDesign(nx * _pixelW, ny * _pixelH);
}

SDL_Rect SdlWindow::toWindow(const rt::Rect& area) const {
    int ww = 0, wh = 0;
    if (_window) SDL_GetWindowSize(_window, &ww, &wh);
    // The letterbox is in the drawable's pixels, which a high-density window has more of.
    const double sx = _pixelW > 0 ? static_cast<double>(ww) / _pixelW : 1.0;
    const double sy = _pixelH > 0 ? static_cast<double>(wh) / _pixelH : 1.0;
    const double x0 = std::floor((_box.offsetX + area.x * _box.scale) * sx);
    const double y0 = std::floor((_box.offsetY + area.y * _box.scale) * sy);
    const double x1 = std::ceil((_box.offsetX + (area.x + area.w) * _box.scale) * sx);
    const double y1 = std::ceil((_box.offsetY + (area.y + area.h) * _box.scale) * sy);
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
            static_cast<int>(y1 - y0)};
}

}  // namespace platform::sdl
