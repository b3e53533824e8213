/*
 * Checks the panels of buttons that play segments of a sound reel. A tap is followed through three
 * places: the recorded sound actions, the segment kept in the session, and the frame the reel
 * mcSound1 stands on. Two tables of cases run the same steps over different panels and over scroll
 * distances on either side of the limit. The recorder is emptied before the step under test, so
 * leftovers from opening a page do not count.
 */
#include <gtest/gtest.h>

#include "test_sound_fixture.h"

using app::Lectern;
using app::testing::SoundReader;
using Events = std::vector<std::string>;

namespace {

// The button path is relative to the content clip. The plays field is the sound id, made of the
// reel's sound name, a colon and the label.
struct PanelCase {
    int page;
    const char* button;
    const char* plays;
    const char* label;
};

class EveryPanel : public ::testing::TestWithParam<PanelCase> {};

TEST_P(EveryPanel, PlaysTheSegmentItsButtonNames) {
    const PanelCase c = GetParam();
    SoundReader app;
    app.page(c.page);
    app.sounds();
    app.click(std::string("mcCon.") + c.button);
    // The whole list is compared, so an extra or missing action fails, as does playing before the
    // stop.
    EXPECT_EQ(app.sounds(), (Events{"stopAll", std::string("play ") + c.plays}));
    EXPECT_EQ(app.session().sound.segment, c.label);
    rt::Clip* reel = app.clip("mcCon.mcSound1");
    EXPECT_EQ(reel->currentFrame(), reel->frameOfLabel(c.label));
}

// The label is the button's name with "btn" replaced by "_": btn2 gives "_2". The digits are kept
// as text, so btn01 gives "_01" and not "_1".
INSTANTIATE_TEST_SUITE_P(
    Panels, EveryPanel,
    ::testing::Values(PanelCase{2, "mcPanel.btnCon1.btn2", "sndThree:_2", "_2"},   // auuclip
                      PanelCase{2, "mcM12.btnCon1.btn2", "sndThree:_2", "_2"},     // m12
                      PanelCase{2, "mcL10.btnCon1.btn3", "sndThree:_3", "_3"},     // lesson10_mc1
                      PanelCase{3, "mcPanel.mcBtnCon.btn1", "sndPlain:_1", "_1"},  // mc_mataraye
                      PanelCase{5, "mcL1.mcBtnCon.btn2", "sndThree:_2", "_2"},     // lessson1
                      PanelCase{5, "mcL11.mcBtnCon.btn2", "sndThree:_2", "_2"},    // lessson1_1
                      PanelCase{7, "mcPanel.btnCon1.btn2", "sndThree:_2", "_2"},   // lessson4
                      PanelCase{2, "mcPanel.btnCon1.btn01", "sndThree:_01", "_01"}));  // zeros kept

TEST(Panel, ChildrenThatAreNotButtonsNeverReact) {
    SoundReader app;
    app.page(2);
    app.sounds();
    app.click("mcCon.mcPanel.btnCon1.btn9");
    EXPECT_EQ(app.sounds(), Events{});
    // The segment is "_1" here before a panel button has been tapped, so this shows that the tap
    // left it alone.
    EXPECT_EQ(app.session().sound.segment, "_1");
}

// After btn3 the segment is "_3". The reel has no "_5", so tapping btn5 stops the sound and puts
// the reel on frame 1, but the segment stays "_3".
TEST(Panel, ALabelTheReelLacksSilencesButKeepsTheChoice) {
    SoundReader app;
    app.page(2);
    app.click("mcCon.mcPanel.btnCon1.btn3");
    app.sounds();
    app.click("mcCon.mcPanel.btnCon1.btn5");
    EXPECT_EQ(app.sounds(), Events{"stopAll"});
    EXPECT_EQ(app.session().sound.segment, "_3");
    EXPECT_EQ(app.clip("mcCon.mcSound1")->currentFrame(), 1);
}

TEST(Panel, TappingAgainRestartsTheSegmentFromItsStart) {
    SoundReader app;
    app.page(2);
    app.click("mcCon.mcPanel.btnCon1.btn2");
    // Lets the reel run on from its label, so that finding it on the label's frame again proves a
    // restart.
    app.frames(1);
    app.sounds();
    app.click("mcCon.mcPanel.btnCon1.btn2");
    EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndThree:_2"}));
    rt::Clip* reel = app.clip("mcCon.mcSound1");
    EXPECT_EQ(reel->currentFrame(), reel->frameOfLabel("_2"));
}

TEST(Panel, ShowingItsPageSilencesWhatWasPlaying) {
    SoundReader app;
    // Starts a sound outside the panels, so that there is something to silence when the page
    // shows.
    app.click("mcExc");
    app.sounds();
    // Page 2 has no page script of its own: the silence is the panels'.
    app.page(2);
    Events got = app.sounds();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "stop Excercise");
    EXPECT_TRUE(app.host().audio().playing().empty());
}

struct ToleranceCase {
    const char* panel;
    int scrolled;
    bool plays;
};

class ScrollTolerance : public ::testing::TestWithParam<ToleranceCase> {};

// A tap counts up to a scroll of 5 units and is ignored from 6 on. An ignored tap must leave
// everything as btn1 set it: no sound action, segment "_1", and the reel still playing.
TEST_P(ScrollTolerance, ATapAfterAScrollOfMoreThanFiveUnitsIsIgnored) {
    const ToleranceCase c = GetParam();
    SoundReader app;
    app.page(5);
    std::string buttons = std::string("mcCon.") + c.panel + ".mcBtnCon.";
    // Gives the reel a known segment in progress, so that an ignored second tap can be told from
    // one that restarted or stopped it.
    app.click(buttons + "btn1");
    app.frames(1);
    // The list has moved since the press on it that began the scroll.
    app.node("mcCon.clip")->setY(-c.scrolled);
    auto* con = dynamic_cast<app::ContentClip*>(app.con());
    ASSERT_NE(con, nullptr);
    // Confirms the set-up: with the list at y = -6 the content clip must report a distance of 6,
    // or the case would not test the limit.
    ASSERT_EQ(con->scrolledDistance(), c.scrolled);
    app.sounds();

    app.click(buttons + "btn2");
    rt::Clip* reel = app.clip("mcCon.mcSound1");
    if (c.plays) {
        EXPECT_EQ(app.sounds(), (Events{"stopAll", "play sndThree:_2"}));
        EXPECT_EQ(app.session().sound.segment, "_2");
        EXPECT_EQ(reel->currentFrame(), reel->frameOfLabel("_2"));
    } else {
        EXPECT_EQ(app.sounds(), Events{});
        EXPECT_EQ(app.session().sound.segment, "_1");
        // One frame past "_1", from the single frame run after the first tap.
        EXPECT_EQ(reel->currentFrame(), reel->frameOfLabel("_1") + 1);
        EXPECT_TRUE(reel->isPlaying());
    }
}

INSTANTIATE_TEST_SUITE_P(Panels, ScrollTolerance,
                         ::testing::Values(ToleranceCase{"mcL1", 5, true},
                                           ToleranceCase{"mcL1", 6, false},
                                           ToleranceCase{"mcL11", 5, true},
                                           ToleranceCase{"mcL11", 6, false}));

}  // namespace
