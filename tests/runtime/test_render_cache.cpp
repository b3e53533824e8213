// Shapes are drawn from a picture kept between frames; these make sure the picture never shows
// something stale and lands where the shape is.
#include "runtime/render/Renderer.h"
#include "tests/runtime/RenderFixture.h"

namespace rt::testing {
namespace {

TEST(RenderShapeCache, NewItemsAndNewScalesAreDrawnAfresh) {
    Canvas cv;
    auto shape = rectShape(20, 20, 60, 40, kRed);
    cv.root().addChild(shape);
    EXPECT_TRUE(near(pixel(render::renderStage(*cv.stage), 50, 40), kRedPx));

    // Same node, other items: the next frame must not reuse the red picture.
    shape->setItems({rectItem(20, 20, 60, 40, kBlue)});
    Image blue = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(blue, 50, 40), kBluePx)) << str(pixel(blue, 50, 40));
    shape->addItem(rectItem(100, 100, 20, 20, kGreen));
    EXPECT_TRUE(near(pixel(render::renderStage(*cv.stage), 110, 110), kGreenPx));

    // At twice the scale the picture is remade at that scale: the edge stays one pixel sharp
    // instead of a blurred enlargement.
    Image big = render::renderStage(*cv.stage, 2.0);
    EXPECT_TRUE(near(pixel(big, 41, 41), kBluePx)) << str(pixel(big, 41, 41));
    EXPECT_TRUE(near(pixel(big, 38, 38), kWhitePx)) << str(pixel(big, 38, 38));
    // The node's own scale counts the same way.
    shape->setScaleX(2);
    Image wide = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(wide, 150, 40), kBluePx)) << str(pixel(wide, 150, 40));
}

TEST(RenderShapeCache, AMovedShapeIsDrawnAtItsNewPlaceWithinHalfAPixel) {
    Canvas cv(300, 300);
    auto shape = rectShape(0, 0, 40, 40, kRed);
    cv.root().addChild(shape);
    for (double x : {10.0, 73.0, 150.25, 200.5}) {
        shape->setX(x);
        shape->setY(x / 2);
        Image img = render::renderStage(*cv.stage);
        int left = static_cast<int>(std::ceil(x + 0.5)),
            top = static_cast<int>(std::ceil(x / 2 + 0.5));
        EXPECT_TRUE(near(pixel(img, left, top), kRedPx)) << x << " " << str(pixel(img, left, top));
        EXPECT_TRUE(near(pixel(img, left + 38, top + 38), kRedPx)) << x;
        EXPECT_TRUE(near(pixel(img, left - 2, top + 10), kWhitePx)) << x;
        EXPECT_TRUE(near(pixel(img, left + 41, top + 10), kWhitePx)) << x;
    }
}

TEST(RenderShapeCache, ShapesBesideTheDisplayAreSkippedAndBackWhenScrolledIn) {
    Canvas cv(100, 100);
    auto list = std::make_shared<Clip>();
    cv.root().addChild(list);
    for (int i = 0; i < 10; ++i) {
        auto row = rectShape(0, 0, 100, 30, i % 2 ? kRed : kBlue);
        row->setY(i * 40);
        list->addChild(row);
    }
    list->setY(-160);  // row 4 (blue) at 0..30, row 5 (red) at 40..70
    Image img = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(img, 50, 15), kBluePx));
    EXPECT_TRUE(near(pixel(img, 50, 55), kRedPx));
    EXPECT_TRUE(near(pixel(img, 50, 85), kBluePx));
    list->setY(-40);
    img = render::renderStage(*cv.stage);
    EXPECT_TRUE(near(pixel(img, 50, 15), kRedPx));
    EXPECT_TRUE(near(pixel(img, 50, 35), kWhitePx));
}

}  // namespace
}  // namespace rt::testing
