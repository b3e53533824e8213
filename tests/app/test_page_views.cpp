// A page whose cards are shared among views: the control turns them, every card keeps its own
// segment in whichever view it stands, and the page opens on its first view.
#include <gtest/gtest.h>

#include <set>

#include "test_shell_support.h"

namespace app::testing {
namespace {

using Ids = std::vector<std::string>;

// What was started since the previous call, by recording ID.
Ids played(AppHarness& app) {
    Ids out;
    for (const auto& e : app.takeSounds())
        if (e.kind == platform::SoundEvent::Kind::Play) out.push_back(e.id);
    return out;
}

class ViewsReader : public ::testing::Test {
  protected:
    void SetUp() override {
        app.advance(500);
        app.click("btnPlay");
        app.advance(800);
        showPage(2);
    }
    void showPage(int k) {
        app.clip("mcCon")->gotoAndStop(k);
        app.lectern()->refreshPage();
        app.takeSounds();
    }
    rt::Clip* views() { return app.clip("mcCon.mcPanel.btnCon1"); }
    AppHarness app{AppHarness::fixture("views/reader")};
};

TEST_F(ViewsReader, TheControlTurnsToEachViewAndBackToTheFirst) {
    EXPECT_EQ(views()->currentFrameLabel(), "view1");
    for (const char* label : {"view2", "view1", "view2"}) {
        app.click("mcCon.mcPanel.btnCon1.btnView");
        EXPECT_EQ(views()->currentFrameLabel(), label);
        EXPECT_FALSE(views()->isPlaying());
    }
    EXPECT_EQ(app.node("mcCon.mcPanel.btnCon1.btn1"), nullptr);
    EXPECT_NE(app.node("mcCon.mcPanel.btnCon1.btn3"), nullptr);
}

TEST_F(ViewsReader, EveryCardPlaysItsOwnSegmentInItsView) {
    struct Case {
        int turns;  // presses of the control before the card, counted from the first view
        const char* card;
        const char* plays;
    };
    // the first view's cards again after a round, made anew by the turn
    for (const Case& c : {Case{0, "btn1", "sndViews:_1"}, Case{0, "btn2", "sndViews:_2"},
                          Case{1, "btn3", "sndViews:_3"}, Case{2, "btn2", "sndViews:_2"}}) {
        SCOPED_TRACE(c.card);
        showPage(3);
        showPage(2);
        for (int k = 0; k < c.turns; ++k) app.click("mcCon.mcPanel.btnCon1.btnView");
        app.takeSounds();
        app.click(std::string("mcCon.mcPanel.btnCon1.") + c.card);
        EXPECT_EQ(played(app), Ids{c.plays});
        EXPECT_EQ("sndViews:" + app.session().sound.segment, c.plays)
            << "the segment the loop repeats";
    }
}

TEST_F(ViewsReader, TurningSilencesTheCardThatWasHeard) {
    app.click("mcCon.mcPanel.btnCon1.btn1");
    app.takeSounds();
    app.click("mcCon.mcPanel.btnCon1.btnView");
    auto events = app.takeSounds();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, platform::SoundEvent::Kind::StopAll);
}

TEST_F(ViewsReader, EnteringThePageShowsItsFirstView) {
    app.click("mcCon.mcPanel.btnCon1.btnView");
    ASSERT_EQ(views()->currentFrameLabel(), "view2");
    showPage(3);
    EXPECT_EQ(app.node("mcCon.mcPanel"), nullptr);
    showPage(2);
    EXPECT_EQ(views()->currentFrameLabel(), "view1");
}

// The primer's page of 31 three-syllable cards, in two views of at least the least readable size.
TEST(ViewsOnThePrimer, EveryCardOfBothViewsPlaysItsOwnRecording) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    AppHarness app(AppHarness::realBundle());
    openWiredReader(app);
    goToPage(app, 34);
    const std::string views = "mcCon.auuclip.btnCon1";
    std::set<int> heard;
    for (const char* label : {"view1", "view2"}) {
        SCOPED_TRACE(label);
        ASSERT_EQ(app.clip(views)->currentFrameLabel(), label);
        int cards = 0;
        for (int k = 1; k <= 31; ++k) {
            std::string card = views + ".btn" + std::to_string(k);
            if (!app.node(card)) continue;
            ++cards;
            app.takeSounds();
            app.click(card);
            EXPECT_EQ(played(app), Ids{"btnDammaZabarZairMix:_" + std::to_string(k)}) << card;
            EXPECT_TRUE(heard.insert(k).second) << card << " stands in both views";
        }
        EXPECT_GE(cards, 15);
        app.click(views + ".btnView");
    }
    EXPECT_EQ(heard.size(), 31u);
    EXPECT_EQ(app.clip(views)->currentFrameLabel(), "view1");
}

}  // namespace
}  // namespace app::testing
