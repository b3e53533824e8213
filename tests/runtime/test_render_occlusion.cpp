// A display is drawn leaving out what later opaque paints hide. These make sure that what is
// left out never shows: each scene is drawn as the display draws it and again with every node
// painted in full, at several densities, and the two must agree.
#include <cairo.h>

#include <algorithm>
#include <functional>

#include "runtime/Bitmap.h"
#include "runtime/TextField.h"
#include "runtime/render/Caches.h"
#include "runtime/render/RenderContext.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/ShapeCache.h"
#include "tests/runtime/RenderFixture.h"

namespace rt::testing {
namespace {

constexpr Color kPage{0.97, 0.94, 0.88, 1};
constexpr Color kCard{1, 0.98, 0.94, 1};
constexpr Color kShadow{0.29, 0.21, 0.13, 0.15};
constexpr Color kClear{0, 0, 0, 0};
constexpr Color kWhite{1, 1, 1, 1};

ShapeItem rounded(double x, double y, double w, double h, double r, Color fill) {
    ShapeItem s = rectItem(x, y, w, h, fill);
    s.r = r;
    return s;
}

ShapeItem outlined(ShapeItem s, Color stroke, double width) {
    s.stroke = solid(stroke);
    s.lineWidth = width;
    return s;
}

ShapeItem gradient(ShapeItem s, Color from, Color to) {
    s.fill.kind = Paint::Kind::Linear;
    s.fill.x0 = s.x;
    s.fill.y0 = s.y;
    s.fill.x1 = s.x;
    s.fill.y1 = s.y + s.h;
    s.fill.stops = {{0, from}, {1, to}};
    return s;
}

std::shared_ptr<Shape> shapeOf(std::vector<ShapeItem> items) {
    auto s = std::make_shared<Shape>();
    s->setItems(std::move(items));
    return s;
}

// Every node painted in full over the background, as the display drew before it left anything
// out.
Image everything(const Stage& stage, double scale, Color background) {
    int w = static_cast<int>(std::lround(stage.width() * scale));
    int h = static_cast<int>(std::lround(stage.height() * scale));
    return paintedImage(w, h, [&](cairo_t* cr) {
        cairo_scale(cr, scale, scale);
        cairo_rectangle(cr, 0, 0, stage.width(), stage.height());
        cairo_clip(cr);
        cairo_set_tolerance(cr, 0.3);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, background.r, background.g, background.b, background.a);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        if (const Clip* root = stage.root()) render::drawNode(cr, *root);
    });
}

// A page as the primer stacks it: the screen's colour as a gradient of one colour, the page's
// own gradient, a card with its shadow and outline, rows of outlined tiles with a label and a
// round badge on each, a line, and a bar over the top.
void page(Canvas& cv) {
    Clip& root = cv.root();
    root.addChild(shapeOf({gradient(rectItem(0, 0, 300, 400, kPage), kPage, kPage)}));
    root.addChild(shapeOf({gradient(rectItem(0, 30, 300, 340, kPage), kPage, {1, 0.94, 0.76, 1})}));
    auto card = shapeOf({rounded(8, 41, 284, 322, 22, kShadow),
                         outlined(rounded(6.5, 38.5, 286, 323, 22, kCard), kBlack, 3)});
    root.addChild(card);
    for (int i = 0; i < 6; ++i) {
        int col = i % 3, row = i / 3;
        double x = 20 + col * 90, y = 60 + row * 120;
        root.addChild(shapeOf(
            {rounded(x + 3, y + 3, 80, 100, 12, kShadow),
             outlined(rounded(x, y, 80, 100, 12, {1, 0.97, 0.8, 1}), {0.7, 0.6, 0.4, 1}, 3)}));
        ShapeItem badge;
        badge.type = ShapeItem::Type::Circle;
        badge.x = x + 62;
        badge.y = y + 18;
        badge.r = 10;
        badge.fill = solid(kRed);
        root.addChild(shapeOf({badge}));
        auto label = std::make_shared<TextField>();
        TextStyle st;
        st.text = i % 2 ? "بَتَ" : "ba";
        st.font = i % 2 ? "Amiri" : "Andika";
        st.size = 30;
        st.width = 80;
        st.height = 100;
        st.align = TextStyle::Align::Center;
        st.valign = TextStyle::VAlign::Middle;
        label->setStyle(st);
        label->setX(x);
        label->setY(y);
        root.addChild(label);
    }
    ShapeItem line;
    line.type = ShapeItem::Type::Line;
    line.points = {30, 320, 270, 330};
    line.stroke = solid(kBlue);
    line.lineWidth = 5;
    root.addChild(shapeOf({line}));
    root.addChild(shapeOf(
        {gradient(rectItem(0, 0, 300, 30, kBlue), kBlue, kGreen), rectItem(0, 27, 300, 3, kRed)}));
}

// Opaque paints inside a translucent node hide nothing below it: the node is blended.
void translucentOverOpaque(Canvas& cv) {
    cv.root().addChild(rectShape(0, 0, 300, 400, kRed));
    auto veil = std::make_shared<Clip>();
    veil->setAlpha(0.5);
    veil->addChild(rectShape(0, 0, 300, 400, kBlue));
    veil->addChild(rectShape(50, 50, 100, 100, kGreen));
    cv.root().addChild(veil);
}

// A cover counts only where its mask lets it paint.
void maskedCover(Canvas& cv) {
    cv.root().addChild(shapeOf({gradient(rectItem(0, 0, 300, 400, kRed), kRed, kGreen)}));
    auto view = std::make_shared<Clip>();
    Rect mask{20.25, 40.5, 200.5, 150.75};
    view->setMask(mask);
    view->addChild(rectShape(0, 0, 300, 400, kBlue));
    cv.root().addChild(view);
}

// Covers at fractional places and scales, in nested nodes, and a picture under them.
void fractionalPlaces(Canvas& cv) {
    auto under = std::make_shared<Bitmap>();
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.2, 0.8, 0.4);
    cairo_paint(cr);
    cairo_destroy(cr);
    under->setSurface({s, cairo_surface_destroy});
    under->setBox(300, 400);
    cv.root().addChild(under);
    auto group = std::make_shared<Clip>();
    group->setX(10.3);
    group->setY(7.7);
    group->setScaleX(1.37);
    group->setScaleY(0.83);
    group->addChild(rectShape(0.4, 0.6, 150.3, 200.2, kBlue));
    ShapeItem dot;
    dot.type = ShapeItem::Type::Circle;
    dot.x = 100.5;
    dot.y = 250.25;
    dot.r = 60.3;
    dot.fill = solid(kRed);
    group->addChild(shapeOf({dot}));
    auto mirrored = rectShape(0, 0, 80.6, 60.2, kGreen);
    mirrored->setX(200.2);
    mirrored->setScaleX(-1);
    group->addChild(mirrored);
    cv.root().addChild(group);
}

// A hit area of alpha 0 paints nothing, over a picture or a fill.
void clearHitArea(Canvas& cv) {
    cv.root().addChild(shapeOf({gradient(rectItem(0, 0, 300, 400, kRed), kRed, kBlue)}));
    cv.root().addChild(
        shapeOf({rectItem(0, 0, 300, 400, kClear), rounded(40, 40, 100, 100, 20, kGreen)}));
}

struct Scene {
    const char* what;
    std::function<void(Canvas&)> build;
};

TEST(RenderOcclusion, WhatIsLeftOutNeverShows) {
    installFixtureFonts();
    const Scene scenes[] = {
        {"a primer page", page},          {"translucent over opaque", translucentOverOpaque},
        {"masked cover", maskedCover},    {"fractional places", fractionalPlaces},
        {"clear hit area", clearHitArea},
    };
    for (const Scene& scene : scenes) {
        // one unit more than the scenes: the display's edge falls inside a pixel at 1.5
        Canvas cv(301, 401);
        scene.build(cv);
        for (double scale : {1.0, 1.5, 2.0, 3.0}) {
            // The reference is drawn first, with nothing kept from other scales.
            render::dropCaches(cv.root());
            Image full = everything(*cv.stage, scale, kWhite);
            render::dropCaches(cv.root());
            Image shown = render::renderStage(*cv.stage, scale, kWhite);
            ASSERT_EQ(shown.pixels.size(), full.pixels.size());
            size_t off = 0;
            int worst = 0;
            for (size_t k = 0; k < full.pixels.size(); ++k) {
                int d = std::abs(static_cast<int>(shown.pixels[k]) - full.pixels[k]);
                off += d > 0;
                worst = std::max(worst, d);
            }
            EXPECT_EQ(worst, 0) << scene.what << " at " << scale << ": " << off << " bytes differ";
            // drawn again from the pictures kept (large shapes are kept from the second
            // drawing on): the same
            for (int again = 0; again < 2; ++again)
                EXPECT_EQ(render::renderStage(*cv.stage, scale, kWhite).pixels, shown.pixels)
                    << scene.what << " at " << scale << ", drawing " << again + 2;
        }
    }
}

render::FrameCounts countsOf(const Stage& stage, double scale) {
    int w = static_cast<int>(std::lround(stage.width() * scale));
    int h = static_cast<int>(std::lround(stage.height() * scale));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    render::FrameCounts counts;
    render::drawStage(cr, stage, kWhite, &counts);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return counts;
}

// Three layers the size of the display, then a card on them; the pictures of smaller shapes
// and the large fills count alike.
void layers(Canvas& cv, double topAlpha) {
    cv.root().addChild(rectShape(0, 0, 300, 400, kRed));
    cv.root().addChild(shapeOf({gradient(rectItem(0, 0, 300, 400, kRed), kRed, kGreen)}));
    auto top = std::make_shared<Clip>();
    top->setAlpha(topAlpha);
    top->addChild(rectShape(0, 0, 300, 400, kBlue));
    cv.root().addChild(top);
    cv.root().addChild(shapeOf({rounded(20, 20, 100, 100, 10, kCard)}));
}

TEST(RenderOcclusion, PaintsUnderAnOpaqueLayerAreLeftOutWhole) {
    struct Case {
        const char* what;
        double scale;
        double topAlpha;
        size_t skipped;
        size_t partial;
    };
    const Case cases[] = {
        // the background and the two layers under the top one go; the top one shows around
        // the card
        {"opaque top, one pixel a unit", 1, 1, 3, 1},
        {"opaque top, three pixels a unit", 3, 1, 3, 1},
        {"opaque top at a fractional density", 1.37, 1, 3, 1},
        // a translucent top hides nothing: the second layer is drawn around the card too, and
        // still hides the first
        {"translucent top", 2, 0.5, 2, 2},
    };
    for (const Case& c : cases) {
        Canvas cv(300, 400);
        layers(cv, c.topAlpha);
        render::FrameCounts counts = countsOf(*cv.stage, c.scale);
        EXPECT_EQ(counts.paints, 5u) << c.what;
        EXPECT_EQ(counts.skipped, c.skipped) << c.what;
        EXPECT_EQ(counts.partial, c.partial) << c.what;
    }
}

// A bar across the display: an opaque gradient with a line along its foot.
std::shared_ptr<Shape> bar(double y) {
    auto s = shapeOf(
        {gradient(rectItem(0, 0, 800, 150, kBlue), kBlue, kGreen), rectItem(0, 144, 800, 6, kRed)});
    s->setY(y);
    return s;
}

TEST(RenderLargePictures, AStillBarIsKeptWithinTheBudgetAndGivenUpOnLowMemory) {
    Canvas cv(800, 1200);
    const render::LargePictures& pictures = cv.stage->renderContext().largePictures();
    auto first = bar(0);
    cv.root().addChild(first);
    render::dropCaches(cv.root());
    // 2400 x 450 pixels at three a unit, 4.3 MB as a picture
    const size_t one = size_t{2405} * 455 * 4;
    Image drawn = render::renderStage(*cv.stage, 3, kWhite);
    EXPECT_EQ(pictures.bytes(), 0u) << "drawn once: not kept";
    EXPECT_EQ(render::renderStage(*cv.stage, 3, kWhite).pixels, drawn.pixels);
    EXPECT_EQ(pictures.bytes(), one) << "drawn twice unchanged: kept";
    EXPECT_EQ(render::renderStage(*cv.stage, 3, kWhite).pixels, drawn.pixels) << "from the picture";
    first->setItems({rectItem(0, 0, 800, 150, kRed)});
    EXPECT_EQ(pictures.bytes(), 0u) << "a changed shape lets its picture go";
    render::renderStage(*cv.stage, 3, kWhite);
    render::renderStage(*cv.stage, 3, kWhite);
    EXPECT_EQ(pictures.bytes(), one);

    // Eight bars would hold 35 MB: the budget keeps the ones drawn last, and the frame is the
    // same whichever are kept.
    for (int i = 1; i < 8; ++i) cv.root().addChild(bar(i * 150));
    Image all = everything(*cv.stage, 3, kWhite);
    for (int frame = 0; frame < 4; ++frame) {
        EXPECT_EQ(render::renderStage(*cv.stage, 3, kWhite).pixels, all.pixels) << frame;
        EXPECT_LE(pictures.bytes(), 16u << 20) << frame;
        EXPECT_GE(pictures.bytes(), 3 * one) << frame;
    }
    render::dropCaches(cv.root());
    EXPECT_EQ(pictures.bytes(), 0u) << "low memory";
    EXPECT_EQ(render::renderStage(*cv.stage, 3, kWhite).pixels, all.pixels);
}

// A shape may outlive the render context that kept its picture (a tree kept past its app): the
// picture goes with the context, and the shape lets go of nothing twice.
TEST(RenderLargePictures, AShapeOutlivesTheContextThatKeptItsPicture) {
    auto kept = bar(0);
    {
        Stage stage(800, 1200);
        stage.setRoot(std::make_shared<Clip>());
        stage.root()->addChild(kept);
        render::renderStage(stage, 3, kWhite);
        render::renderStage(stage, 3, kWhite);
        ASSERT_GT(stage.renderContext().largePictures().bytes(), 0u);
        ASSERT_NE(kept->rasterCache(), nullptr);
        ASSERT_NE(kept->rasterCache()->surface, nullptr);
    }
    ASSERT_NE(kept->rasterCache(), nullptr);
    EXPECT_EQ(kept->rasterCache()->surface, nullptr) << "given up with its context";
    EXPECT_EQ(kept->rasterCache()->pool, nullptr);
    kept.reset();
}

}  // namespace
}  // namespace rt::testing
