#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/sdl/Letterbox.h"
#include "platform/sdl/WindowPlace.h"
#include "runtime/Geometry.h"

struct SDL_Window;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;
typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;

namespace platform::sdl {

// The app's window: the design area drawn with cairo at the window's own pixel size (so text
// stays sharp on any screen and at any window size), shown whole with calm borders around it.
class SdlWindow {
  public:
    // Draws the design area into a context clipped to it; `box.base()` maps design units to the
    // context's pixels.
    using Paint = std::function<void(cairo_t* cr, const Letterbox& box)>;

    SdlWindow(double designW, double designH, rt::Color background, Paint paint);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // The window's size and place are kept in `file`: read when it opens (and brought onto the
    // displays there are then), written when it closes. Without it, every start is a first.
    void keepPlaceIn(std::string file) { _placeFile = std::move(file); }
    // Opens the window where it was kept, else at the largest size of the design area's shape
    // that the display has room for; false with a one-line reason when it cannot.
    bool open(const std::string& title, std::string& error);
    // The window was moved or resized: a size of its own (not full screen, not maximised) is the
    // one to keep.
    void notePlace();

    // Between a window and the whole screen (the desktop's own resolution, letterboxed).
    void toggleFullScreen();

    // Paints a new picture and shows it.
    void draw();
    // Paints anew only `area` (design units) of the last picture, and shows it; the whole
    // picture when the window's size changed since.
    void draw(const rt::Rect& area);
    // Shows the last picture again (the window was uncovered); paints only if the size changed.
    void refresh();
    // The renderer lost its device (a phone's GPU context, a Direct3D device): the texture the
    // page goes up through is made again before the next draw.
    void deviceReset();

    // Pointer positions in design units: from window coordinates (mouse), or from coordinates
    // normalised to the window, 0..1 (touch).
    rt::Point fromWindow(double wx, double wy) const;
    rt::Point fromNormalized(double nx, double ny) const;
    // `area` (design units) in window coordinates, as SDL_SetTextInputRect takes it.
    SDL_Rect toWindow(const rt::Rect& area) const;

    const Letterbox& letterbox() const { return _box; }
    int pixelWidth() const { return _pixelW; }
    int pixelHeight() const { return _pixelH; }
    unsigned id() const;
    SDL_Window* handle() const { return _window; }

    // The colour of the borders beside the design area.
    static constexpr rt::Color kBorder{0.11, 0.12, 0.14, 1};

  private:
    bool updateSize();  // true when the pixel size changed
    // The whole picture, or only `area` (pixels) of it.
    void paint(const SDL_Rect* area = nullptr);
    void show(const SDL_Rect* area = nullptr);
    // The pixels of `area` (design units) in the window's picture, rounded out; empty when the
    // area is not on it.
    SDL_Rect pixelsOf(const rt::Rect& area) const;

    void keepPlace();
    // Moves a window that opened at a kept place to where its inside stood, its frame in view.
    void settle();

    std::string _placeFile;
    // The place read at the start, and the window's own size and place since.
    std::optional<WindowPlace> _keptPlace, _place;
    // Where the inside of a window opened at a kept place is to stand, until it does.
    std::optional<WindowPlace> _placing;
    double _designW, _designH;
    rt::Color _background;
    Paint _paint;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Texture* _texture = nullptr;
    cairo_surface_t* _surface = nullptr;
    int _pixelW = 0, _pixelH = 0;
    Letterbox _box;
};

}  // namespace platform::sdl
