// Two headless apps, each on a thread of its own: each walks the reader's pages, taps and draws
// while the other does the same. They share nothing, so each ends exactly where it ends run
// alone, with the same pixels; built with the tsan preset, anything the two did reach in common
// (a cache, a counter, the fonts) is a race that ThreadSanitizer reports and fails the run on.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/Image.h"
#include "runtime/TextField.h"
#include "runtime/render/Renderer.h"
#include "tests/app/AppHarness.h"

namespace {

using app::testing::AppHarness;

constexpr double kFrameMs = 1000.0 / 60;

struct Walk {
    std::vector<int> pages;  // the page shown after each step
    std::string label;       // the reader's page label at the end
    rt::Image picture;       // the display at the end, at a quarter of its size
};

// The reader opened from the start screen, then `steps` pages on by its Next button, each page
// drawn; every third step goes back one by a swipe to the right.
Walk walk(int steps) {
    AppHarness app(AppHarness::fixture("shell/reader"));
    app.advance(kFrameMs + 420);
    app.click("btnPlay");
    app.advance(720);
    Walk out;
    for (int i = 1; i <= steps; ++i) {
        if (i % 3 == 0)
            app.swipe(200, 700, 600, 700);
        else
            app.click("btnNext");
        app.advance(400);
        out.pages.push_back(app.clip("mcCon")->currentFrame());
        rt::render::renderStage(app.stage(), 0.25);
    }
    auto* label = app.at<rt::TextField>("txtPage");
    out.label = label ? label->text() : "<none>";
    out.picture = rt::render::renderStage(app.stage(), 0.25);
    return out;
}

TEST(TwoApps, OnTwoThreadsEachWalksAndDrawsAsItDoesAlone) {
    const int steps[2] = {7, 11};
    Walk together[2];
    {
        std::thread first([&] { together[0] = walk(steps[0]); });
        std::thread second([&] { together[1] = walk(steps[1]); });
        first.join();
        second.join();
    }
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(steps[k]);
        const Walk alone = walk(steps[k]);
        ASSERT_EQ(together[k].pages.size(), static_cast<size_t>(steps[k]));
        EXPECT_EQ(together[k].pages, alone.pages);
        EXPECT_EQ(together[k].label, alone.label);
        EXPECT_GT(together[k].pages.back(), 1) << "the walk turned pages";
        EXPECT_EQ(together[k].picture.width, alone.picture.width);
        EXPECT_EQ(together[k].picture.pixels, alone.picture.pixels);
    }
    EXPECT_NE(together[0].pages.back(), together[1].pages.back()) << "two walks, two pages";
}

}  // namespace
