#pragma once
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "runtime/Clip.h"
#include "runtime/Image.h"
#include "runtime/Shape.h"
#include "runtime/Stage.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/RenderContext.h"

namespace rt::testing {

inline std::string fixtureFont(const std::string& file) {
    return std::string(LECTERN_FIXTURE_DIR) + "/fonts/" + file;
}

// The fixture bundle's three fonts installed in `context`.
inline void installFixtureFonts(render::RenderContext& context) {
    render::installFonts(context, {{"Amiri", fixtureFont("Amiri-Regular.ttf")},
                                   {"Amiri Quran", fixtureFont("AmiriQuran.ttf")},
                                   {"Andika", fixtureFont("Andika-Regular.ttf")}});
}

// One render context with the fixture's fonts that the rendering tests' stages and text fields
// share, so that a field measured before it is placed measures as it draws.
inline const std::shared_ptr<render::RenderContext>& fixtureContext() {
    static const std::shared_ptr<render::RenderContext> context = [] {
        auto made = std::make_shared<render::RenderContext>();
        installFixtureFonts(*made);
        return made;
    }();
    return context;
}

// The fixture's fonts, for the tests that have no context of their own.
inline void installFixtureFonts() { (void)fixtureContext(); }

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Rgba pixel(const Image& img, int x, int y) {
    uint8_t r, g, b, a;
    img.rgbaAt(x, y, r, g, b, a);
    return {r, g, b, a};
}

// Each channel, alpha included, may be off by up to tol: by default 252 matches 255 and 251 does
// not.
inline bool near(const Rgba& p, const Rgba& q, int tol = 3) {
    return std::abs(p.r - q.r) <= tol && std::abs(p.g - q.g) <= tol && std::abs(p.b - q.b) <= tol &&
           std::abs(p.a - q.a) <= tol;
}

inline std::string str(const Rgba& p) {
    return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," +
           std::to_string(p.a) + ")";
}

// An image of w x h pixels drawn by `paint` with bare cairo, for comparing the renderer's
// pixels with.
template <class Paint>
Image paintedImage(int w, int h, Paint&& paint) {
    Image img;
    img.width = w;
    img.height = h;
    // Starts fully transparent, four bytes to a pixel with no padding between rows, to fit the w *
    // 4 stride given to cairo.
    img.pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(img.pixels.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_t* cr = cairo_create(s);
    paint(cr);
    // The surface draws into img.pixels without owning it, so both cairo objects must be gone
    // before the image is handed on.
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return img;
}

// Pixels darker than mid-grey on a white render: where text ink lies.
struct InkBox {
    // The starting values lie beyond real pixel positions, so the first ink pixel sets all four.
    // Both edges are inclusive: the width is x1 - x0 + 1.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool empty() const { return x1 < 0; }
};

inline InkBox inkOf(const Image& img) {
    InkBox box;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            Rgba p = pixel(img, x, y);
            // The sum must stay below 384: (127,128,128) gives 383 and is ink, (128,128,128) is
            // not. Pure red or blue, at 255, counts too. A pixel with zero alpha is left out
            // whatever its colour.
            if (p.a > 0 && p.r + p.g + p.b < 3 * 128) {
                box.x0 = std::min(box.x0, x);
                box.y0 = std::min(box.y0, y);
                box.x1 = std::max(box.x1, x);
                box.y1 = std::max(box.y1, y);
            }
        }
    return box;
}

inline Paint solid(Color c) {
    Paint p;
    p.kind = Paint::Kind::Solid;
    p.color = c;
    return p;
}

inline ShapeItem rectItem(double x, double y, double w, double h, Color c) {
    ShapeItem s;
    s.type = ShapeItem::Type::Rect;
    s.x = x;
    s.y = y;
    s.w = w;
    s.h = h;
    s.fill = solid(c);
    return s;
}

inline std::shared_ptr<Shape> rectShape(double x, double y, double w, double h, Color c) {
    auto s = std::make_shared<Shape>();
    s->addItem(rectItem(x, y, w, h, c));
    return s;
}

// A stage of the given size whose root is an empty clip built in code.
struct Canvas {
    std::unique_ptr<Stage> stage;
    explicit Canvas(double w = 200, double h = 200) : stage(std::make_unique<Stage>(w, h)) {
        stage->setRenderContext(fixtureContext());
        stage->setRoot(std::make_shared<Clip>());
    }
    Clip& root() { return *stage->root(); }
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};
const Rgba kWhitePx{255, 255, 255, 255};
const Rgba kRedPx{255, 0, 0, 255};
const Rgba kBluePx{0, 0, 255, 255};
const Rgba kGreenPx{0, 255, 0, 255};

}  // namespace rt::testing
