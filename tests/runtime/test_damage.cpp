// What a displayed frame draws: nothing when the display would show what it showed, else the
// area that changed, painted anew over the last picture exactly as a whole drawing would be.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "RenderFixture.h"
#include "RuntimeFixture.h"
#include "runtime/Shape.h"
#include "runtime/TextField.h"
#include "runtime/render/DisplayList.h"
#include "runtime/render/Renderer.h"

namespace rt::testing {
namespace {

const char* const kDot =
    R"("Dot": {"kind": "shape", "items": [{"type": "circle", "cx": 20, "cy": 20, "r": 10, "fill": "#ff0000"}]})";

struct Case {
    const char* name;
    const char* anim;  // the playing clip "Anim" (placed at 100,100 by the root)
    bool drawsEveryFrame;
};

class PlayingClip : public ::testing::TestWithParam<Case> {};

TEST_P(PlayingClip, DrawsOnlyWhenWhatItShowsChanges) {
    World w;
    w.load(std::string(R"({
      "Root": {"kind": "clip", "frames": 1, "children": [{"name": "anim", "symbol": "Anim", "x": 100, "y": 100}]},
      )") + kDot +
           ",\n" + GetParam().anim + "}");
    int draws = 0;
    w.stage->onDraw = [&] { ++draws; };
    w.frames(1);  // the first drawing
    EXPECT_EQ(draws, 1);
    w.frames(40);
    EXPECT_EQ(w.at<Clip>("anim")->isPlaying(), true);
    EXPECT_EQ(draws, GetParam().drawsEveryFrame ? 41 : 1);
    EXPECT_EQ(w.stage->draws(), static_cast<uint64_t>(draws));
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PlayingClip,
    ::testing::Values(
        // A sound reel: many frames and nothing drawn.
        Case{"EmptyFrames", R"("Anim": {"kind": "clip", "frames": 30})", false},
        // A still picture over every frame of a playing clip.
        Case{"OnePlacementOverAllFrames",
             R"("Anim": {"kind": "clip", "frames": 30, "children": [{"symbol": "Dot"}]})", false},
        // A new instance of the same picture at the same place on each frame.
        Case{"IdenticalKeyframes",
             R"("Anim": {"kind": "clip", "frames": 2, "children": [
                 {"symbol": "Dot", "x": 5, "from": 1, "to": 1}, {"symbol": "Dot", "x": 5, "from": 2, "to": 2}]})",
             false},
        // Hidden pictures that come and go.
        Case{"HiddenKeyframes",
             R"("Anim": {"kind": "clip", "frames": 2, "children": [
                 {"symbol": "Dot", "visible": false, "from": 1, "to": 1},
                 {"symbol": "Dot", "x": 9, "visible": false, "from": 2, "to": 2}]})",
             false},
        // The picture moves between the frames.
        Case{"MovingKeyframes",
             R"("Anim": {"kind": "clip", "frames": 2, "children": [
                 {"symbol": "Dot", "x": 0, "from": 1, "to": 1}, {"symbol": "Dot", "x": 30, "from": 2, "to": 2}]})",
             true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Damage, CoversWhereTheChangedNodeWasAndIsAndNothingElse) {
    World w;
    w.load(std::string(R"({
      "Root": {"kind": "clip", "frames": 1, "children": [
        {"name": "a", "symbol": "Dot", "x": 100, "y": 100}, {"name": "b", "symbol": "Dot", "x": 500, "y": 900}]},
      )") + kDot +
           "}");
    w.frames(1);
    w.at("a")->setX(160);
    w.frames(1);
    Rect d = w.stage->damage();
    // Dot a spans 110..130 at x 100 and 170..190 at x 160, padded for antialiasing.
    EXPECT_LE(d.x, 110);
    EXPECT_GE(d.x + d.w, 190);
    EXPECT_LE(d.y, 110);
    EXPECT_GE(d.y + d.h, 130);
    EXPECT_LT(d.x + d.w, 200);
    EXPECT_LT(d.y + d.h, 140);  // b, far below, is not part of it
}

TEST(Damage, RepaintingTheAreaGivesTheWholeDrawingsPixels) {
    World w;
    w.load(std::string(R"({
      "Root": {"kind": "clip", "frames": 1, "children": [
        {"name": "under", "symbol": "Card", "x": 40, "y": 40},
        {"name": "a", "symbol": "Dot", "x": 100, "y": 100},
        {"name": "label", "symbol": "Label", "x": 60, "y": 200}]},
      "Card": {"kind": "shape", "items": [{"type": "rect", "x": 0, "y": 0, "w": 300, "h": 300, "r": 20, "fill": "#fff0c2", "stroke": "#e6d3b0", "lineWidth": 3}]},
      "Label": {"kind": "text", "text": "ba", "font": "Andika", "size": 40, "width": 200, "height": 60},
      )") + kDot +
               "}",
           "Root", R"("fonts": [{"family": "Andika", "file": "fonts/Andika-Regular.ttf"}],)",
           LECTERN_FIXTURE_DIR);
    installFixtureFonts(w.stage->renderContext());
    const double scale = 2;
    w.frames(1);
    Image picture = render::renderStage(*w.stage, scale);
    w.at("a")->setX(137.25);
    w.at<TextField>("label")->setText("bu");
    w.frames(1);
    Rect d = w.stage->damage();
    Image whole = render::renderStage(*w.stage, scale);
    ASSERT_NE(picture.pixels, whole.pixels);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(picture.pixels.data(), CAIRO_FORMAT_ARGB32,
                                            picture.width, picture.height, picture.width * 4);
    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, std::floor(d.x * scale) - 1, std::floor(d.y * scale) - 1,
                    std::ceil(d.w * scale) + 3, std::ceil(d.h * scale) + 3);
    cairo_clip(cr);
    cairo_scale(cr, scale, scale);
    render::drawStage(cr, *w.stage, {1, 1, 1, 1});
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    EXPECT_EQ(picture.pixels, whole.pixels);
}

}  // namespace
}  // namespace rt::testing
