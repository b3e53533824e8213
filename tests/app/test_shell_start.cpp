/*
 * Checks how the app starts on the small reader fixture: settings that differ by platform,
 * services set up on construction, the waits before controls answer, the tracking request and the
 * exit control. Apart from the check on bare Constants, each test builds its own AppHarness, in
 * places with a callback that edits the headless config first. It then moves time on by hand with
 * frames and advance, and reads back state, nodes, device flags, sounds or log. That lets a wait
 * be probed just before and just after its limit. openReader gets a test past the start screen,
 * and openWiredReader also waits until the reader's controls are wired.
 */
#include <gtest/gtest.h>

#include "app/Constants.h"
#include "app/commons/utils/TouchTool.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// The lambda holds its own copy of the kind, so it stays valid after the argument here is gone.
auto onPlatform(const std::string& kind) {
    return [kind](platform::HeadlessConfig& c) { c.platformKind = kind; };
}

TEST(ShellSettings, PlatformSwitchByKind) {
    const std::string getItAt = "Get it at ";
    // Three apps run one after another in the same process, with iOS last, so a setting that
    // leaked from one app into the next would show up here.
    for (std::string kind : {"Android", "Linux", "iOS"}) {
        SCOPED_TRACE(kind);
        AppHarness app(shellFixture(), onPlatform(kind));
        EXPECT_EQ(app.session().constants.SHARED_OBJ_NAME, "tarsilo_ar_en");
        EXPECT_EQ(app.session().constants.strAppName, "Tarsilo Arabic-English");
        EXPECT_NE(app.session().constants.strApplicationURL_IOS.find(app.session().constants.APPID),
                  std::string::npos);
        EXPECT_NE(app.session().constants.strApplicationURL_IOS,
                  app.session().constants.strMoreApps_IOS);
        const std::string& d = app.session().constants.strDescription;
        if (kind == "iOS") {
            EXPECT_EQ(app.session().constants.strApplicationURL,
                      app.session().constants.strApplicationURL_IOS);
            EXPECT_EQ(app.session().constants.strMoreApps, app.session().constants.strMoreApps_IOS);
            EXPECT_EQ(app.session().constants.FB_APPS_URL, app.session().constants.strMoreApps_IOS);
            // This also gives the find/rfind comparison below its meaning: for a link that is
            // absent both calls return npos and would compare equal.
            EXPECT_TRUE(d.ends_with(getItAt + app.session().constants.strApplicationURL_IOS));
            // Exactly once, also when an earlier app in this process was switched already.
            EXPECT_EQ(d.find(app.session().constants.strApplicationURL_IOS),
                      d.rfind(app.session().constants.strApplicationURL_IOS));
        } else {
            // Off iOS the description stops right after the lead-in, with no link added.
            EXPECT_TRUE(d.ends_with(getItAt)) << d;
            EXPECT_EQ(app.session().constants.strApplicationURL,
                      "https://play.google.com/store/apps/details?id=" +
                          app.session().constants.ANDROID_ID);
            EXPECT_NE(app.session().constants.strMoreApps, app.session().constants.strMoreApps_IOS);
            EXPECT_NE(app.session().constants.FB_APPS_URL, app.session().constants.strMoreApps_IOS);
        }
    }
}

// Checks only the form of the identifiers (length and kind of character), not their values, on a
// Constants that no platform switch has touched.
TEST(ShellSettings, MakerSettingsHaveTheirForms) {
    const Constants settings;
    EXPECT_EQ(settings.APPID.size(), 10u);
    EXPECT_TRUE(std::all_of(settings.APPID.begin(), settings.APPID.end(), ::isdigit));
    EXPECT_EQ(settings.VIDEO_CHANNEL_ID.size(), 24u);
    EXPECT_TRUE(
        std::all_of(settings.VIDEO_CHANNEL_ID.begin(), settings.VIDEO_CHANNEL_ID.end(), ::isalnum));
    EXPECT_EQ(settings.PAYMENT_BUTTON_ID.size(), 13u);
    for (char c : settings.PAYMENT_BUTTON_ID) EXPECT_TRUE(::isupper(c) || ::isdigit(c)) << c;
    EXPECT_NE(settings.strEmail.find('@'), std::string::npos);
}

// Runs with and without core support: the root, the scale mode, the keep-awake flag and the touch
// source must come out the same, and only the core's initialised flag follows the config.
TEST(ShellStart, ConstructionSetsUpServices) {
    for (bool supported : {true, false}) {
        AppHarness app(shellFixture(), [&](auto& c) { c.coreSupported = supported; });
        EXPECT_EQ(app.session().getInstance(), app.stage().root());
        EXPECT_EQ(app.session().mainTimeline(), app.stage().root());
        EXPECT_TRUE(app.host().device().showAllScaleMode());
        EXPECT_TRUE(app.host().device().keptAwake());
        EXPECT_EQ(app.host().device().coreInitialised(), supported);
        // The touch source is in the tree from frame 1 on.
        ASSERT_NE(app.lectern()->touchTool(), nullptr);
        EXPECT_EQ(app.lectern()->touchTool()->parent(), app.lectern());
    }
}

// Play is wired 400 ms after the start screen shows. The first tap comes at 390 ms and leaves the
// timeline on frame 2; the second comes at 410 ms and moves it to frame 12, labelled "main".
TEST(ShellStart, PlayIsDeadUntilItsDelayHasRun) {
    AppHarness app(shellFixture());
    app.frames(1);
    EXPECT_EQ(app.state().mainLabel, "play");
    EXPECT_FALSE(app.clip("")->isPlaying());
    app.advance(390);  // 390 ms after the start screen showed
    app.click("btnPlay");
    EXPECT_EQ(app.state().mainFrame, 2);
    app.advance(20);
    app.click("btnPlay");
    EXPECT_EQ(app.state().mainFrame, 12);
    EXPECT_EQ(app.state().mainLabel, "main");
    EXPECT_EQ(app.state().page, 1);
}

// The same probe for the reader, whose wait is 700 ms: taps at 690 ms must change nothing, and at
// 710 ms the page number is filled in and Next works.
TEST(ShellStart, ReaderControlsAreDeadUntilTheirDelayHasRun) {
    AppHarness app(shellFixture());
    openReader(app);
    app.advance(690);
    // All three are tapped before anything is checked, so the page, the dialog and the main label
    // each show whether one of them reacted too early.
    for (const char* control : {"btnNext", "btnPage", "btnBack"}) app.click(control);
    EXPECT_EQ(page(app), 1);
    EXPECT_FALSE(visible(app, "mcPageDialog"));
    EXPECT_EQ(app.state().mainLabel, "main");
    app.advance(20);
    EXPECT_FALSE(visible(app, "btnPrev"));
    EXPECT_EQ(text(app, "txtPage"), "01");
    app.click("btnNext");
    EXPECT_EQ(page(app), 2);
    EXPECT_EQ(text(app, "txtPage"), "02");
}

TEST(ShellStart, DiagnosticPanelHiddenOnEachShowAndFlippedByBlank) {
    AppHarness app(shellFixture());
    app.frames(1);
    EXPECT_FALSE(visible(app, "txtStatus"));
    // The blank button works at once, without a delay.
    app.click("btnBlank");
    EXPECT_TRUE(visible(app, "txtStatus"));
    // Looks for a fragment only, so the rest of the status text may change freely.
    EXPECT_NE(text(app, "txtStatus").find("core service"), std::string::npos);
    // Left visible: hidden again when the start screen shows next time.
    openWiredReader(app);
    // The reader has just opened on the index, so a single Back is enough to reach the start
    // screen.
    app.click("btnBack");
    EXPECT_EQ(app.state().mainLabel, "play");
    EXPECT_FALSE(visible(app, "txtStatus"));
    // Two taps flip the panel on and off again, which shows that the button toggles rather than
    // only reveals.
    app.click("btnBlank");
    app.click("btnBlank");
    EXPECT_FALSE(visible(app, "txtStatus"));
}

TEST(ShellStart, BackOnTheIndexShowsTheStartScreenAndPlayReturnsToTheIndex) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.click("btnNext");
    app.click("btnNext");
    // Empties the sound record, so that the stop-all counted below comes from the two Back taps
    // and not from the page turns before them.
    app.takeSounds();
    app.click("btnBack");
    EXPECT_EQ(page(app), 1);
    app.click("btnBack");
    EXPECT_EQ(app.state().mainLabel, "play");
    EXPECT_GE(stopAlls(app.takeSounds()), 1);
    // The content clip belongs to the reader screen, so its path finds no node while the start
    // screen is showing.
    EXPECT_EQ(app.node("mcCon"), nullptr);
    // A second visit: the delays run again, and the reader opens on the index.
    app.click("btnPlay");
    // Still on frame 2: the tap came before the new wait had run, so the wiring from the first
    // visit must not have survived.
    EXPECT_EQ(app.state().mainFrame, 2);
    app.advance(420);
    app.click("btnPlay");
    EXPECT_EQ(page(app), 1);
    app.advance(720);
    EXPECT_EQ(text(app, "txtPage"), "01");
    EXPECT_FALSE(visible(app, "btnPrev"));
    // One click, one handler, however often the screen has been shown.
    app.click("btnNext");
    // If a second visit added a handler on top of the old one, a single tap would turn two pages
    // and give 3 here.
    EXPECT_EQ(page(app), 2);
}

// The request goes out 250 ms after the start, so the count is read at 249 ms and at 251 ms. It
// needs both iOS and tracking support; the identifier reaches the log only when the answer is
// Authorized. The Android row and the unsupported row carry that answer too, to show that it has
// no effect without a request.
TEST(ShellStart, TrackingRequestOnlyOnIosAfterItsDelay) {
    struct Case {
        const char* kind;
        bool supported;
        platform::TrackingStatus answer;
        int requests;
        bool identifier;
    };
    using S = platform::TrackingStatus;
    for (const Case& c :
         {Case{"Android", true, S::Authorized, 0, false},
          Case{"iOS", false, S::Authorized, 0, false}, Case{"iOS", true, S::Denied, 1, false},
          Case{"iOS", true, S::Authorized, 1, true}}) {
        SCOPED_TRACE(std::string(c.kind) + (c.supported ? " supported" : " unsupported"));
        AppHarness app(shellFixture(), [&](platform::HeadlessConfig& h) {
            h.platformKind = c.kind;
            h.trackingSupported = c.supported;
            h.trackingAnswer = c.answer;
        });
        app.advance(249);
        EXPECT_EQ(app.host().tracking().requests(), 0);
        app.advance(2);
        EXPECT_EQ(app.host().tracking().requests(), c.requests);
        auto log = app.takeLog();
        // Matches the start of the line, so text after the identifier does not matter.
        bool sawIdentifier = std::any_of(log.begin(), log.end(), [](const std::string& l) {
            return l.starts_with("identifier: 00000000-0000-4000-8000-000000000001");
        });
        EXPECT_EQ(sawIdentifier, c.identifier);
    }
}

// The button grows to 1.1 on press and shrinks back only on a release over the button itself.
// There is no reset for a release elsewhere, so the size stays until a later release lands on it.
TEST(ShellStart, BackControlGivesPressFeedback) {
    AppHarness app(shellFixture());
    openReader(app);
    rt::Point c = app.centre("btnBack");
    app.down(c.x, c.y);
    EXPECT_DOUBLE_EQ(app.node("btnBack")->scaleX(), 1.1);
    EXPECT_DOUBLE_EQ(app.node("btnBack")->scaleY(), 1.1);
    app.up(400, 700);  // released elsewhere: stays grown
    EXPECT_DOUBLE_EQ(app.node("btnBack")->scaleX(), 1.1);
    app.up(c.x, c.y);
    EXPECT_DOUBLE_EQ(app.node("btnBack")->scaleX(), 1);
    EXPECT_DOUBLE_EQ(app.node("btnBack")->scaleY(), 1);
}

// Play needs its wait before it answers, but the exit control is tapped here with no such wait on
// either screen.
TEST(ShellStart, ExitControlEndsTheAppFromEitherScreen) {
    for (bool onReader : {false, true}) {
        AppHarness app(shellFixture());
        app.frames(1);
        if (onReader) openReader(app);
        EXPECT_FALSE(app.host().device().exitRequested());
        app.click("btnClose");
        EXPECT_TRUE(app.host().device().exitRequested());
    }
}

// On iOS the control is hidden and a tap on its place must do nothing; on the other two kinds it
// is visible and ends the app. The tap must not fall through to something beneath it either, so
// the screen is checked afterwards.
TEST(ShellStart, ExitControlIsShownWhereTheAppMayEndItself) {
    for (std::string kind : {"Android", "Linux", "iOS"}) {
        SCOPED_TRACE(kind);
        const bool shown = kind != "iOS";
        for (bool onReader : {false, true}) {
            AppHarness app(shellFixture(), onPlatform(kind));
            app.frames(1);
            if (onReader) openWiredReader(app);
            EXPECT_EQ(visible(app, "btnClose"), shown);
            // A tap where the control stands, shown or not.
            const rt::Rect at = app.node("btnClose")->stageBounds();
            // Taps by position, at the middle of the bounds, because the test is about that spot
            // on the stage whether or not the control is visible there.
            app.tapAt(at.x + at.w / 2, at.y + at.h / 2);
            EXPECT_EQ(app.host().device().exitRequested(), shown);
            // The content clip exists only on the reader screen, so its presence tells which
            // screen is showing after the tap.
            EXPECT_EQ(app.clip("mcCon") != nullptr, onReader) << "the tap changed the screen";
        }
    }
}

}  // namespace
}  // namespace app::testing
