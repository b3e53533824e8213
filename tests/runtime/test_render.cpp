#include <cairo.h>

#include <filesystem>

#include "runtime/Bitmap.h"
#include "runtime/Button.h"
#include "runtime/render/Renderer.h"
#include "tests/runtime/RenderFixture.h"

namespace rt::testing {
namespace {

struct ShapeCase {
    const char* what;
    ShapeItem item;
    int inX, inY;    // a pixel the item covers
    int outX, outY;  // a pixel inside its box that it leaves alone
};

ShapeItem circle(double cx, double cy, double r) {
    ShapeItem s;
    s.type = ShapeItem::Type::Circle;
    s.x = cx;
    s.y = cy;
    s.r = r;
    s.fill = solid(kRed);
    return s;
}

ShapeItem ellipse(double cx, double cy, double rx, double ry) {
    // Only the centre and the fill are taken from the circle; its radius is 0, and the two radii
    // go into rx and ry.
    ShapeItem s = circle(cx, cy, 0);
    s.type = ShapeItem::Type::Ellipse;
    s.rx = rx;
    s.ry = ry;
    return s;
}

// `pts` is a flat list of x, y pairs. A Poly gets only a fill, and any other type only a stroke 6
// wide, so a line that was filled by mistake would show red where no paint is expected.
ShapeItem poly(std::vector<double> pts, ShapeItem::Type type = ShapeItem::Type::Poly) {
    ShapeItem s;
    s.type = type;
    s.points = std::move(pts);
    if (type == ShapeItem::Type::Poly) {
        s.fill = solid(kRed);
    } else {
        s.stroke = solid(kRed);
        s.lineWidth = 6;
    }
    return s;
}

ShapeItem rounded() {
    // With radius 30 the top left corner's arc is centred on (50, 50). The pixel (22, 22) is about
    // 40 away from there, so it lies in the box but outside the rounded shape.
    ShapeItem s = rectItem(20, 20, 100, 100, kRed);
    s.r = 30;
    return s;
}

TEST(RenderShapes, FillWhereTheShapeIsAndNowhereElse) {
    // The outside pixels are chosen against likely wrong shapes. (65, 65) is in the circle's box
    // but about 49 from its centre, beyond the radius of 40. The triangle's long side is x + y =
    // 200, so (150, 150) lies beyond it. The line's (40, 170) is inside the area its three points
    // enclose but 10 from the nearest segment, farther than half the stroke's width, so a fill
    // would be noticed.
    const ShapeCase cases[] = {
        {"rect", rectItem(20, 30, 50, 40, kRed), 40, 50, 75, 50},
        {"rounded rect keeps its corner", rounded(), 70, 70, 22, 22},
        {"circle", circle(100, 100, 40), 100, 100, 65, 65},
        {"ellipse", ellipse(100, 100, 80, 20), 170, 100, 100, 125},
        {"triangle", poly({20, 20, 180, 20, 20, 180}), 40, 40, 150, 150},
        {"line is stroked, not filled", poly({20, 20, 180, 180, 20, 180}, ShapeItem::Type::Line),
         100, 100, 40, 170},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Canvas cv;
        auto s = std::make_shared<Shape>();
        s->addItem(c.item);
        cv.root().addChild(s);
        Image img = render::renderStage(*cv.stage);
        ASSERT_EQ(img.width, 200);
        ASSERT_EQ(img.height, 200);
        EXPECT_TRUE(near(pixel(img, c.inX, c.inY), kRedPx)) << str(pixel(img, c.inX, c.inY));
        EXPECT_TRUE(near(pixel(img, c.outX, c.outY), kWhitePx)) << str(pixel(img, c.outX, c.outY));
        // This corner is touched by none of the cases, so it shows that the page itself stays
        // white.
        EXPECT_TRUE(near(pixel(img, 195, 5), kWhitePx));
    }
}

TEST(RenderShapes, LinearGradientRunsFromFirstToLastStop) {
    Canvas cv;
    ShapeItem s = rectItem(0, 0, 200, 50, kRed);
    s.fill.kind = Paint::Kind::Linear;
    s.fill.x0 = 0;
    s.fill.x1 = 200;
    s.fill.stops = {{0, kRed}, {1, kBlue}};
    s.stroke = solid(kGreen);
    // The stroke is centred on the outline, so along the bottom edge at y 50 it covers y 48..52.
    // The gradient is therefore read at y 25, well clear of it, and the stroke at y 49.
    s.lineWidth = 4;
    auto shape = std::make_shared<Shape>();
    shape->addItem(s);
    cv.root().addChild(shape);
    Image img = render::renderStage(*cv.stage);
    Rgba left = pixel(img, 5, 25), mid = pixel(img, 100, 25), right = pixel(img, 195, 25);
    // At x 5 the gradient is about 2.5 percent on its way to blue: red near 248 and blue near 7,
    // which the limits 240 and 20 leave room for. Halfway, both are near 128.
    EXPECT_GT(left.r, 240) << str(left);
    EXPECT_LT(left.b, 20) << str(left);
    EXPECT_GT(right.b, 240) << str(right);
    EXPECT_LT(right.r, 20) << str(right);
    EXPECT_NEAR(mid.r, 128, 6) << str(mid);
    EXPECT_NEAR(mid.b, 128, 6) << str(mid);
    EXPECT_TRUE(near(pixel(img, 100, 49), kGreenPx)) << "stroke on the edge";
    EXPECT_TRUE(near(pixel(img, 100, 60), kWhitePx));
}

// A gradient whose stops are one colour is drawn as a plain fill: the pixels are the ones
// cairo's gradient gives, edges included. (The shape is too large to be kept as a picture, which
// would blend a translucent colour in two steps.)
TEST(RenderShapes, AGradientOfOneColourDrawsAsTheGradientDoes) {
    // One opaque colour and one translucent: blending the translucent one twice would change its
    // pixels, which an opaque colour could not reveal.
    const Color page{0.969, 0.941, 0.882, 1}, veil{0.29, 0.21, 0.13, 0.15};
    for (const Color& c : {page, veil}) {
        Canvas cv(800, 600);
        // The fractional position and size leave the edge pixels partly covered, so the exact
        // comparison takes in the antialiasing too.
        ShapeItem s = rectItem(10.3, 20.7, 700.2, 550.4, c);
        s.r = 12;
        s.fill.kind = Paint::Kind::Linear;
        s.fill.y1 = 600;
        s.fill.stops = {{0, c}, {0.4, c}, {1, c}};
        auto shape = std::make_shared<Shape>();
        shape->addItem(s);
        cv.root().addChild(shape);
        for (double scale : {1.0, 3.0}) {
            Image drawn = render::renderStage(*cv.stage, scale);
            // The reference picture: the same rounded rectangle on a white page, filled through a
            // real cairo gradient with the same three stops.
            Image bare = paintedImage(drawn.width, drawn.height, [&](cairo_t* cr) {
                cairo_set_source_rgb(cr, 1, 1, 1);
                cairo_paint(cr);
                cairo_scale(cr, scale, scale);
                // The tolerance sets how finely cairo splits the corner arcs into straight pieces.
                // Pixels are compared for equality, so another value could change the corners and
                // fail the test.
                cairo_set_tolerance(cr, 0.3);
                cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, 600);
                for (double offset : {0.0, 0.4, 1.0})
                    cairo_pattern_add_color_stop_rgba(g, offset, c.r, c.g, c.b, c.a);
                cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
                cairo_set_source(cr, g);
                // The context took its own reference in cairo_set_source, so the pattern can be
                // released before the fill uses it.
                cairo_pattern_destroy(g);
                const double pi = 3.14159265358979323846, r = s.r;
                // The arcs run from the top right corner clockwise on the page. cairo_arc joins
                // each one to the end of the last with a straight line, which gives the right,
                // bottom and left sides; closing the path adds the top.
                cairo_new_sub_path(cr);
                cairo_arc(cr, s.x + s.w - r, s.y + r, r, -pi / 2, 0);
                cairo_arc(cr, s.x + s.w - r, s.y + s.h - r, r, 0, pi / 2);
                cairo_arc(cr, s.x + r, s.y + s.h - r, r, pi / 2, pi);
                cairo_arc(cr, s.x + r, s.y + r, r, pi, 3 * pi / 2);
                cairo_close_path(cr);
                cairo_fill(cr);
            });
            EXPECT_EQ(drawn.pixels, bare.pixels) << "alpha " << c.a << " at " << scale;
        }
    }
}

TEST(RenderTree, TransformsOfParentAndChildCompose) {
    Canvas cv;
    auto parent = std::make_shared<Clip>();
    parent->setX(50);
    parent->setY(40);
    parent->setScaleX(2);
    parent->setScaleY(3);
    auto child = rectShape(0, 0, 10, 10, kRed);
    // This offset is in the parent's space and is scaled with it: the left edge lands at 50 + 5 *
    // 2 = 60 and the right one at 50 + 15 * 2 = 80. The height becomes 10 * 3 = 30, from y 40 to
    // 70.
    child->setX(5);
    parent->addChild(child);
    cv.root().addChild(parent);
    // The child covers x 60..80, y 40..70 on the display.
    Image img = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(img, 61, 41), kRedPx));
    EXPECT_TRUE(near(pixel(img, 78, 68), kRedPx));
    EXPECT_TRUE(near(pixel(img, 58, 50), kWhitePx));
    EXPECT_TRUE(near(pixel(img, 82, 50), kWhitePx));
    EXPECT_TRUE(near(pixel(img, 70, 72), kWhitePx));

    // A negative scale mirrors about the node's origin.
    parent->setScaleX(-2);
    img = render::renderStage(*cv.stage);
    // The child now runs from 50 - 5 * 2 = 40 leftwards to 50 - 15 * 2 = 20, so x 35 is red and x
    // 70, red before, is page again.
    EXPECT_TRUE(near(pixel(img, 35, 50), kRedPx));
    EXPECT_TRUE(near(pixel(img, 70, 50), kWhitePx));

    // The render scale multiplies everything.
    parent->setScaleX(2);
    img = render::renderStage(*cv.stage, 2.0);
    ASSERT_EQ(img.width, 400);
    // At scale 2 the child's corner (60, 40) comes to (120, 80), so x 122 is just inside and x 118
    // just outside.
    EXPECT_TRUE(near(pixel(img, 122, 82), kRedPx));
    EXPECT_TRUE(near(pixel(img, 118, 82), kWhitePx));
}

TEST(RenderTree, AMaskedNodeIsDrawnAndHitOnlyInsideItsMask) {
    Canvas cv;
    // A window at (20, 20) holding a tall list scrolled up by 30, seen through y 40..100 of the
    // window (60..120 on the display).
    auto window = std::make_shared<Clip>();
    window->setX(20);
    window->setY(20);
    auto list = std::make_shared<Clip>();
    list->addChild(rectShape(0, 0, 100, 300, kRed));
    list->setY(-30);
    // The mask is given in the coordinates of the list's parent, so the list's own y of -30 does
    // not shift it: 20 + 40 = 60 at the top. Taken in the list's own space it would show y 30..90,
    // and the probes at y 30 and 119 would fail.
    list->setMask(Rect{0, 40, 150, 60});
    window->addChild(list);
    cv.root().addChild(window);
    Image img = render::renderStage(*cv.stage);
    struct Probe {
        int x, y;
        bool inside;
    } probes[] = {{50, 61, true},   {50, 90, true},  {50, 119, true}, {50, 58, false},
                  {50, 122, false}, {50, 30, false}, {50, 180, false}};
    // Unmasked, the list would cover y -10..290, so all the probes lie on it and only the mask can
    // make the difference.
    for (const Probe& p : probes) {
        EXPECT_TRUE(near(pixel(img, p.x, p.y), p.inside ? kRedPx : kWhitePx))
            << p.x << "," << p.y << " " << str(pixel(img, p.x, p.y));
        // The node hit is the list, not the rectangle inside it. Where the mask hides the list the
        // answer is null, since the window around it takes no hit of its own.
        EXPECT_EQ(cv.stage->hitTest(p.x, p.y), p.inside ? list.get() : nullptr) << p.y;
    }
    // The mask stays where it is while the list moves beneath it, and its bounds are whole.
    list->setY(-200);
    // The list now spans y -180..120 on the display and still fills the masked band, so y 90 stays
    // red. The bounds checked next report the full height of 300, not the 60 seen through the
    // mask.
    EXPECT_TRUE(near(pixel(render::renderStage(*cv.stage), 50, 90), kRedPx));
    EXPECT_DOUBLE_EQ(list->stageBounds().h, 300);
    list->setMask(std::nullopt);
    // With the mask gone, y 30 shows the list again; the mask had hidden it before.
    EXPECT_TRUE(near(pixel(render::renderStage(*cv.stage), 50, 30), kRedPx));
}

TEST(RenderTree, AlphaBlendsAGroupOnceAndHiddenNodesDrawNothing) {
    Canvas cv;
    auto group = std::make_shared<Clip>();
    group->addChild(rectShape(0, 0, 100, 50, kRed));
    group->addChild(rectShape(50, 0, 100, 50, kRed));  // overlaps the first on x 50..100
    // The alpha belongs to the group, so its children have to be drawn together first and blended
    // as one picture. Blending each child by itself would leave green and blue near 64 where they
    // overlap, instead of 128.
    group->setAlpha(0.5);
    cv.root().addChild(group);
    auto hidden = rectShape(0, 100, 50, 50, kBlue);
    hidden->setVisible(false);
    cv.root().addChild(hidden);
    auto clear = rectShape(100, 100, 50, 50, kBlue);
    clear->setAlpha(0);
    cv.root().addChild(clear);

    Image img = render::renderStage(*cv.stage);
    const Rgba half{255, 128, 128, 255};
    EXPECT_TRUE(near(pixel(img, 25, 25), half)) << str(pixel(img, 25, 25));
    EXPECT_TRUE(near(pixel(img, 75, 25), half))
        << "overlap blended twice: " << str(pixel(img, 75, 25));
    EXPECT_TRUE(near(pixel(img, 25, 125), kWhitePx));
    EXPECT_TRUE(near(pixel(img, 125, 125), kWhitePx));

    // Showing the node again proves that the white pixel came from its visibility and not from a
    // wrong position.
    hidden->setVisible(true);
    img = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(img, 25, 125), kBluePx));
}

TEST(RenderTree, ADegenerateNodeDoesNotStopTheRestOfTheFrame) {
    Canvas cv;
    auto flat = rectShape(0, 0, 50, 50, kBlue);
    // A zero scale gives a matrix without an inverse. cairo puts a context that is handed one into
    // an error state, after which it ignores all further drawing, so such a node has to be kept
    // from reaching it. Both degenerate nodes are added before the red one, which would be missing
    // if either spoiled the context.
    flat->setScaleX(0);
    cv.root().addChild(flat);
    auto nan = rectShape(0, 0, 50, 50, kBlue);
    nan->setY(std::nan(""));
    cv.root().addChild(nan);
    cv.root().addChild(rectShape(100, 100, 50, 50, kRed));
    Image img = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(img, 125, 125), kRedPx));
    EXPECT_TRUE(near(pixel(img, 25, 25), kWhitePx));
}

TEST(RenderTree, ANodeRenderedAloneEqualsItsRegionOfTheStage) {
    for (double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        Canvas cv;
        auto holder = std::make_shared<Clip>();
        holder->setX(30);
        holder->setY(20);
        // The parent's scale acts on the card's offset and size: 30 + 10 * 1.5 = 45 for the left
        // edge, 20 + 10 * 1.5 = 35 for the top, and 60 by 40 becomes 90 by 60.
        holder->setScaleX(1.5);
        holder->setScaleY(1.5);
        auto card = std::make_shared<Clip>();
        card->setX(10);
        card->setY(10);
        card->addChild(rectShape(0, 0, 60, 40, {1, 1, 0, 1}));
        auto dot = std::make_shared<Shape>();
        dot->drawCircle(30, 20, 12, kBlue);
        card->addChild(dot);
        holder->addChild(card);
        cv.root().addChild(holder);
        cv.root().addChild(rectShape(0, 0, 200, 5, kGreen));

        Image whole = render::renderStage(*cv.stage, scale);
        // The card rendered alone still takes on its parent's scale, so its image is 90 wide at
        // scale 1 and not its own 60.
        Image alone = render::renderNode(*card, scale);
        // The card covers x 45..135, y 35..95 on the display.
        ASSERT_EQ(alone.width, static_cast<int>(90 * scale));
        ASSERT_EQ(alone.height, static_cast<int>(60 * scale));
        int ox = static_cast<int>(45 * scale), oy = static_cast<int>(35 * scale);
        int differing = 0;
        // The tolerance is 0, so each pixel has to be equal. That is possible because the card's
        // edges fall on whole pixels at both scales: 45 and 35, then 90 and 70.
        for (int y = 0; y < alone.height; ++y)
            for (int x = 0; x < alone.width; ++x)
                if (!near(pixel(alone, x, y), pixel(whole, ox + x, oy + y), 0)) ++differing;
        EXPECT_EQ(differing, 0);
        // The dot is centred at (30, 20), the middle of the 60 by 40 card. This probe rules out
        // two images that agree only because both are blank.
        EXPECT_TRUE(near(pixel(alone, alone.width / 2, alone.height / 2), kBluePx));
    }
}

TEST(RenderTree, BadSizesGiveABlankImage) {
    Canvas cv;
    auto empty = std::make_shared<Clip>();
    cv.root().addChild(empty);
    // Nothing to draw, a zero scale, one that is not a number, and one that asks for 200 million
    // pixels a side all give one transparent pixel. The result can still be read like any other
    // image.
    for (const Image& img :
         {render::renderNode(*empty), render::renderStage(*cv.stage, 0),
          render::renderStage(*cv.stage, std::nan("")), render::renderStage(*cv.stage, 1e6)}) {
        EXPECT_EQ(img.width, 1);
        EXPECT_EQ(img.height, 1);
        EXPECT_EQ(pixel(img, 0, 0).a, 0);
    }
}

TEST(RenderTree, ButtonDrawsTheLookOfItsState) {
    Canvas cv;
    // Each call makes a new clip, so the three states have separate nodes that differ only in
    // colour.
    auto look = [](Color c) {
        auto l = std::make_shared<Clip>();
        l->addChild(rectShape(0, 0, 40, 40, c));
        return l;
    };
    auto button = std::make_shared<Button>();
    button->setLooks(look(kRed), look(kGreen), look(kBlue), nullptr);
    button->setX(10);
    button->setY(10);
    cv.root().addChild(button);
    const std::pair<Button::State, Rgba> states[] = {{Button::State::Up, kRedPx},
                                                     {Button::State::Over, kGreenPx},
                                                     {Button::State::Down, kBluePx}};
    for (const auto& [state, px] : states) {
        // The state is set directly here, without the pointer. The button covers x and y 10..50,
        // so (30, 30) is its middle and (60, 30) lies beside it.
        button->setState(state);
        Image img = render::renderStage(*cv.stage);
        EXPECT_TRUE(near(pixel(img, 30, 30), px)) << str(pixel(img, 30, 30));
        EXPECT_TRUE(near(pixel(img, 60, 30), kWhitePx));
    }
    // Pressing it through the stage shows the down look.
    cv.stage->pointerDown(30, 30);
    EXPECT_TRUE(near(pixel(render::renderStage(*cv.stage), 30, 30), kBluePx));
}

// A 2 x 2 picture: red, green / blue, black.
std::string writeQuadPng(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
    cairo_t* cr = cairo_create(s);
    const std::pair<int, Color> quads[] = {{0, kRed}, {1, kGreen}, {2, kBlue}, {3, kBlack}};
    for (const auto& [i, c] : quads) {
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
        // The index runs along the rows: 2 gives column 0 and row 1, the lower left, which is
        // blue.
        const int column = i % 2, row = i / 2;
        cairo_rectangle(cr, column, row, 1, 1);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, path.c_str());
    cairo_surface_destroy(s);
    return path;
}

TEST(RenderBitmap, PictureIsScaledIntoItsBox) {
    auto dir = std::filesystem::path(LECTERN_BINARY_DIR) / "render-test";
    std::filesystem::create_directories(dir);
    std::string file = writeQuadPng((dir / "quad.png").string());

    Canvas cv;
    auto bmp = std::make_shared<Bitmap>();
    bmp->setRenderContext(cv.stage->renderContextPtr());
    ASSERT_TRUE(bmp->loadPng(file));
    EXPECT_EQ(bmp->boxWidth(), 2) << "natural size until a box is set";
    bmp->setBox(100, 60);
    bmp->smoothing = false;
    bmp->setX(50);
    bmp->setY(50);
    cv.root().addChild(bmp);
    Image img = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(img, 60, 60), kRedPx));
    EXPECT_TRUE(near(pixel(img, 140, 60), kGreenPx));
    EXPECT_TRUE(near(pixel(img, 60, 105), kBluePx));
    EXPECT_TRUE(near(pixel(img, 140, 105), {0, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(img, 155, 60), kWhitePx));
    EXPECT_TRUE(near(pixel(img, 60, 115), kWhitePx));

    auto again = std::make_shared<Bitmap>();
    again->setRenderContext(cv.stage->renderContextPtr());
    ASSERT_TRUE(again->loadPng(file));
    EXPECT_EQ(again->surface(), bmp->surface()) << "one picture shared by both bitmaps";

    auto broken = std::make_shared<Bitmap>();
    EXPECT_FALSE(broken->loadPng((dir / "missing.png").string()));
    EXPECT_EQ(broken->surface(), nullptr);
    broken->setBox(50, 50);
    cv.root().addChild(broken);
    EXPECT_TRUE(near(pixel(render::renderStage(*cv.stage), 10, 10), kWhitePx));
}

TEST(RenderImage, PngRoundTripKeepsStraightColours) {
    Canvas cv(20, 10);
    auto s = rectShape(0, 0, 10, 10, {0, 0, 1, 0.5});
    cv.root().addChild(s);
    Image img = render::renderNode(*s);
    Rgba p = pixel(img, 5, 5);
    // Colours are read unmultiplied: half-transparent blue is 255 with alpha 128. Premultiplied,
    // as cairo's ARGB32 surfaces hold it, the blue would be about 128 too.
    EXPECT_NEAR(p.b, 255, 2);
    EXPECT_NEAR(p.a, 128, 2);

    auto file = std::filesystem::path(LECTERN_BINARY_DIR) / "render-test" / "roundtrip.png";
    // The folder is made first because writePng does not create it; the last check below, with a
    // folder that does not exist, expects false.
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(img.writePng(file.string()));
    cairo_surface_t* back = cairo_image_surface_create_from_png(file.string().c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    // The file has the node's size of 10 by 10, not the canvas's 20 by 10.
    EXPECT_EQ(cairo_image_surface_get_width(back), 10);
    EXPECT_EQ(cairo_image_surface_get_height(back), 10);
    cairo_surface_destroy(back);

    // An image without pixels is refused even though the path can be written to.
    EXPECT_FALSE(Image{}.writePng(file.string()));
    EXPECT_FALSE(img.writePng((file.parent_path() / "no-such-dir" / "x.png").string()));
}

}  // namespace
}  // namespace rt::testing
