// The item that speaks lights up for as long as its recording plays, on the primer's own bundle.
#include <gtest/gtest.h>

#include "app/SpeakingItem.h"
#include "runtime/Button.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

class Speaking : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle());
        openWiredReader(*app);
    }
    void toPage(int p) {
        app->clip("mcCon")->gotoAndStop(p);
        app->lectern()->refreshPage();
        app->frames(2);
        app->advance(TapGuard::kGuardMs);
    }
    bool latched(const std::string& path) {
        auto* b = app->at<rt::Button>(path);
        return b && b->latched();
    }
    std::unique_ptr<AppHarness> app;
};

const std::string kItem1 = "mcCon.lessson1.mcBtnCon.btn1";
const std::string kItem2 = "mcCon.lessson1.mcBtnCon.btn2";

TEST_F(Speaking, TheTappedItemLightsUntilAnotherTapThePauseOrAPageTurn) {
    toPage(3);
    app->click(kItem1);
    EXPECT_TRUE(latched(kItem1));
    // The loop is on: it keeps speaking, and keeps its light, past its segment's end.
    app->advance(4000);
    EXPECT_TRUE(latched(kItem1));
    app->click(kItem2);
    EXPECT_FALSE(latched(kItem1));
    EXPECT_TRUE(latched(kItem2));
    app->click("btnPause");
    EXPECT_FALSE(latched(kItem2));
    app->click(kItem1);
    toPage(4);
    toPage(3);
    EXPECT_EQ(app->session().speaking.current(), nullptr);
}

TEST_F(Speaking, WithoutTheLoopTheLightGoesOutWhenTheRecordingEnds) {
    toPage(3);
    app->click("mcLoop");
    app->frames(2);
    ASSERT_FALSE(app->session().sound.looping);
    app->click(kItem1);
    EXPECT_TRUE(latched(kItem1));
    // A pointer leaving the item does not put the light out.
    app->move(5, 5);
    EXPECT_TRUE(latched(kItem1));
    rt::Clip* reel = app->clip("mcCon.mcSound1");
    for (int i = 0; i < 600 && reel->isPlaying(); ++i) app->frames(1);
    ASSERT_FALSE(reel->isPlaying());
    EXPECT_FALSE(latched(kItem1));
}

TEST_F(Speaking, TheLetterGamesTileLightsWhileItsLetterIsHeard) {
    int game = app->clip("mcCon")->frameOfLabel(Lectern::GAME_LABEL);
    ASSERT_GT(game, 0);
    toPage(game);
    const std::string tile = "mcCon.m4.mcRandomAlim.tile1";
    ASSERT_NE(app->node(tile + ".mcLit"), nullptr);
    EXPECT_FALSE(app->shown(tile + ".mcLit"));
    app->click(tile);
    EXPECT_TRUE(app->shown(tile + ".mcLit"));
    // The game's letters play once: the light goes out with the sound.
    rt::Clip* reel = app->clip("mcAlifBaTaSnd");
    for (int i = 0; i < 600 && reel->isPlaying(); ++i) app->frames(1);
    EXPECT_FALSE(app->shown(tile + ".mcLit"));
}

// The exercise button plays one whole recording outside any reel: its halo shows while that
// recording sounds and goes out when it ends or is stopped.
TEST_F(Speaking, TheExerciseButtonGlowsWhileTheExerciseIsHeard) {
    const std::string button = "mcCon.excercise";
    int page = 0;
    for (int p = 1; p <= app->clip("mcCon")->totalFrames() && !page; ++p) {
        toPage(p);
        if (app->shown(button)) page = p;
    }
    ASSERT_GT(page, 0) << "no page with the exercise button";
    ASSERT_NE(app->node(button + ".mcLit"), nullptr);
    EXPECT_FALSE(app->shown(button + ".mcLit"));
    auto heard = [&] {
        auto playing = app->host().audio().playing();
        return std::find(playing.begin(), playing.end(), "Excercise") != playing.end();
    };
    app->click(button);
    ASSERT_TRUE(heard());
    EXPECT_TRUE(app->shown(button + ".mcLit"));
    app->advance(1000);
    EXPECT_TRUE(app->shown(button + ".mcLit"));
    int frames = 0;
    for (; frames < 60 * 120 && heard(); ++frames) app->frames(1);
    ASSERT_FALSE(heard());
    app->frames(1);
    EXPECT_FALSE(app->shown(button + ".mcLit"));
    EXPECT_EQ(app->session().speaking.current(), nullptr);

    app->click(button);
    EXPECT_TRUE(app->shown(button + ".mcLit"));
    app->click("btnPause");
    EXPECT_FALSE(app->shown(button + ".mcLit"));
    app->frames(2);
    EXPECT_FALSE(app->shown(button + ".mcLit"));
}

}  // namespace
}  // namespace app::testing
