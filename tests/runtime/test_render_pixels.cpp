// The renderer's count of its pixel work, and the shape pictures it keeps by symbol: a page
// entered again is made of new nodes, and its pictures must not be made again.
#include <functional>

#include "runtime/render/Caches.h"
#include "runtime/render/RenderContext.h"
#include "runtime/render/Renderer.h"
#include "tests/runtime/RenderFixture.h"

namespace rt::testing {
namespace {

// A 40 x 20 tile's picture at one pixel a unit: two pixels around it for antialiasing and one
// for the rounding.
constexpr uint64_t kTilePicture = uint64_t{45} * 25;

std::shared_ptr<Shape> tile(double x, Color c = kRed) {
    auto s = std::make_shared<Shape>();
    s->setSymbol("Tile");
    s->setItems({rectItem(0, 0, 40, 20, c)});
    s->setX(x);
    s->setY(30);
    return s;
}

// A stage with its own render context, so that nothing drawn elsewhere counts or is kept.
struct CountedCanvas {
    std::shared_ptr<render::RenderContext> context = std::make_shared<render::RenderContext>();
    Stage stage{200, 100};
    CountedCanvas() {
        stage.setRenderContext(context);
        stage.setRoot(std::make_shared<Clip>());
    }
    // A page of tiles, made anew as a page is when it is entered.
    void page(const std::vector<std::shared_ptr<Shape>>& tiles) {
        auto page = std::make_shared<Clip>();
        for (auto& t : tiles) page->addChild(t);
        stage.root()->removeAllChildren();
        stage.root()->addChild(page);
    }
    struct Work {
        uint64_t rasterised, copied;
        Image image;
    };
    Work draw(double scale = 1) {
        const render::PixelCounts& n = context->pixels();
        uint64_t r = n.rasterised(), c = n.copied();
        Image image = render::renderStage(stage, scale, {1, 1, 1, 1});
        return {n.rasterised() - r, n.copied() - c, std::move(image)};
    }
};

TEST(RenderPixels, ADrawingCountsWhatItPaintsAndWhatItCopies) {
    CountedCanvas cv;
    auto empty = cv.draw();
    EXPECT_EQ(empty.rasterised, 200u * 100u) << "the background alone";
    EXPECT_EQ(empty.copied, 0u);
    EXPECT_EQ(cv.draw(2).rasterised, 400u * 200u);

    cv.page({tile(10)});
    auto first = cv.draw();
    auto again = cv.draw();
    EXPECT_EQ(first.rasterised - again.rasterised, kTilePicture) << "the picture made once";
    EXPECT_EQ(first.copied, kTilePicture);
    EXPECT_EQ(again.copied, kTilePicture);
    EXPECT_LT(again.rasterised, empty.rasterised) << "no background under the opaque tile";
}

TEST(RenderPixels, APageEnteredAgainCopiesItsPicturesWithoutMakingThem) {
    CountedCanvas cv;
    cv.page({tile(10), tile(70), tile(130)});
    auto first = cv.draw();
    auto again = cv.draw();
    EXPECT_EQ(first.rasterised - again.rasterised, kTilePicture) << "one picture for three tiles";
    EXPECT_EQ(again.copied, first.copied);
    EXPECT_EQ(again.copied, 3 * kTilePicture);
    EXPECT_EQ(cv.context->symbolPictures().count(), 1u);

    cv.page({tile(10), tile(70), tile(130)});
    auto entered = cv.draw();
    EXPECT_EQ(entered.rasterised, again.rasterised) << "new nodes, the kept picture";
    EXPECT_EQ(entered.copied, again.copied);
    EXPECT_EQ(entered.image.pixels, first.image.pixels);
}

TEST(RenderPixels, ASymbolsPictureIsSharedOnlyAtItsScaleAndWithItsItems) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<Shape>()> beside;
        double scale;
        uint64_t made;  // pixels of pictures made for the page
    };
    const std::vector<Case> cases = {
        {"the same tile", [] { return tile(70); }, 1, 0},
        {"the symbol drawn over in code", [] { return tile(70, kBlue); }, 1, kTilePicture},
        {"a tile without a symbol",
         [] {
             auto s = tile(70);
             s->setSymbol("");
             return s;
         },
         1, kTilePicture},
        // one picture for both tiles: 80 x 40 pixels and the margins
        {"twice the scale", [] { return tile(70); }, 2, uint64_t{85} * 45},
    };
    for (const Case& c : cases) {
        CountedCanvas cv;
        cv.page({tile(10)});
        cv.draw();
        cv.page({tile(10), c.beside()});
        auto entered = cv.draw(c.scale);
        auto still = cv.draw(c.scale);
        EXPECT_EQ(entered.rasterised - still.rasterised, c.made) << c.what;
        EXPECT_EQ(entered.copied, still.copied) << c.what;

        CountedCanvas fresh;
        fresh.page({tile(10), c.beside()});
        EXPECT_EQ(entered.image.pixels, fresh.draw(c.scale).image.pixels) << c.what;
    }
}

TEST(RenderPixels, LowMemoryLetsTheKeptPicturesGo) {
    CountedCanvas cv;
    cv.page({tile(10)});
    auto first = cv.draw();
    EXPECT_GT(cv.context->symbolPictures().bytes(), 0u);
    render::dropCaches(*cv.stage.root());
    EXPECT_EQ(cv.context->symbolPictures().bytes(), 0u);
    auto after = cv.draw();
    EXPECT_EQ(after.rasterised, first.rasterised) << "made again";
    EXPECT_EQ(after.image.pixels, first.image.pixels);
}

}  // namespace
}  // namespace rt::testing
