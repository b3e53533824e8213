// The parent gate in front of everything that leaves the book, on the primer's own bundle.
#include <gtest/gtest.h>

#include <set>

#include "app/ui/CreditsScreen.h"
#include "app/ui/ParentGate.h"
#include "platform/common/Recorder.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

using Kind = platform::ExternalEvent::Kind;

std::vector<platform::ExternalEvent> opened(AppHarness& app) {
    return app.host().recorder().takeExternal();
}

bool logHas(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class Gate : public ::testing::Test {
  protected:
    void start(bool gateOn = true, uint64_t seed = 1) {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle(),
                                           [&](platform::HeadlessConfig& c) {
                                               c.platformKind = "Linux";
                                               c.parentGate = gateOn;
                                               c.seed = seed;
                                           });
        openWiredReader(*app);
    }
    // The credits overlay, open and wired.
    std::string openCredits() {
        app->click("btnHelp");
        app->advance(700);
        opened(*app);
        app->takeLog();
        auto* o = app->session().creditWindow.get();
        return "#" + std::to_string(app->lectern()->childIndex(o));
    }
    void answer(int value) {
        for (char d : std::to_string(value)) app->click(std::string("parentGate.btnKey") + d);
    }
    std::unique_ptr<AppHarness> app;
};

// Each way out of the book: nothing leaves until the sum is answered, then exactly the one
// action runs.
TEST_F(Gate, EveryWayOutWaitsForTheAnswer) {
    start();
    struct Case {
        const char* control;
        Kind kind;
    };
    const Case cases[] = {{"btnShareToFriends", Kind::Share},
                          {"btnRateUs", Kind::Rate},
                          {"btnSendFeedback", Kind::Mail},
                          {"btnOurWork", Kind::Url},
                          {"btnMail", Kind::Url},
                          {"islamicApps.btnIslamicAppsOstrel", Kind::Url},
                          {"paraApps.btnParaApps", Kind::Url},
                          {"mcYouTube.btnYoutube", Kind::Url}};
    std::string overlay = openCredits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Clear of the guard the last gate's closing left.
        app->advance(TapGuard::kGuardMs);
        app->click(overlay + "." + c.control);
        auto gate = ParentGate::current(app->session());
        ASSERT_NE(gate, nullptr);
        // The finger that asked for the gate leaves its keys alone for a moment.
        app->advance(TapGuard::kGuardMs);
        EXPECT_TRUE(app->shown("parentGate.txtQuestion"));
        EXPECT_TRUE(opened(*app).empty());
        // The gate covers the overlay: a tap where the control stands reaches the gate.
        rt::Point at = app->centre(overlay + "." + c.control);
        rt::Node* hit = app->stage().hitTest(at.x, at.y);
        ASSERT_NE(hit, nullptr);
        EXPECT_EQ(hit->path().rfind("parentGate", 0), 0u) << hit->path();
        answer(gate->answer());
        EXPECT_EQ(ParentGate::current(app->session()), nullptr);
        EXPECT_FALSE(app->node("parentGate"));
        auto events = opened(*app);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, c.kind);
        std::string control = c.control;
        std::string asker = control.substr(0, control.find('.'));
        EXPECT_TRUE(logHas(app->takeLog(), "parent gate: passed for " + asker));
    }
}

TEST_F(Gate, BackAndWrongAnswersOpenNothing) {
    start();
    std::string overlay = openCredits();
    app->click(overlay + ".btnOurWork");
    auto gate = ParentGate::current(app->session());
    ASSERT_NE(gate, nullptr);
    // A wrong answer of the right length brings a new sum and keeps the gate.
    answer(gate->answer() == 99 ? 98 : gate->answer() + 1);
    EXPECT_EQ(ParentGate::current(app->session()), gate);
    EXPECT_TRUE(gate->typed().empty());
    EXPECT_TRUE(logHas(app->takeLog(), "parent gate: wrong answer"));
    // Clear forgets what was typed.
    app->click("parentGate.btnKey1");
    EXPECT_EQ(gate->typed(), "1");
    app->click("parentGate.btnClear");
    EXPECT_EQ(gate->typed(), "");
    app->click("parentGate.btnGateBack");
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
    EXPECT_TRUE(logHas(app->takeLog(), "parent gate: cancelled for btnOurWork"));
    EXPECT_TRUE(opened(*app).empty());
    // The overlay beneath still works, and asks again.
    app->click(overlay + ".btnOurWork");
    EXPECT_NE(ParentGate::current(app->session()), nullptr);
    EXPECT_TRUE(opened(*app).empty());
}

// The back key (or Escape) closes the topmost thing: a gate asked from the credits overlay
// goes, the overlay stays; a second press closes the overlay.
TEST_F(Gate, TheBackKeyClosesTheGateBeforeWhatItStandsOver) {
    start();
    std::string overlay = openCredits();
    app->click(overlay + ".btnRateUs");
    ASSERT_NE(ParentGate::current(app->session()), nullptr);
    app->namedKey("back");
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
    EXPECT_TRUE(logHas(app->takeLog(), "parent gate: cancelled for btnRateUs"));
    EXPECT_NE(app->session().creditWindow, nullptr);
    EXPECT_TRUE(opened(*app).empty());
    app->namedKey("escape");
    app->advance(1000);
    EXPECT_EQ(app->session().creditWindow, nullptr);
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
}

TEST_F(Gate, TheSameSeedAsksTheSameSums) {
    std::vector<std::string> asked[2];
    for (auto& run : asked) {
        start(true, 7);
        std::string overlay = openCredits();
        for (int i = 0; i < 3; ++i) {
            app->click(overlay + ".btnRateUs");
            run.push_back(ParentGate::current(app->session())->question());
            app->click("parentGate.btnGateBack");
        }
        app.reset();
    }
    EXPECT_EQ(asked[0], asked[1]);
    EXPECT_NE(asked[0][0], "");
}

TEST_F(Gate, OffTheActionsRunAtOnce) {
    start(false);
    std::string overlay = openCredits();
    app->click(overlay + ".btnOurWork");
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
    EXPECT_EQ(opened(*app).size(), 1u);
}

// Products from the times tables past their first rows, or sums of two two-digit numbers,
// always in words.
TEST_F(Gate, AsksProductsAndTwoDigitSumsInWords) {
    start();
    std::string overlay = openCredits();
    std::set<std::string> kinds;
    for (int ask = 0; ask < 40; ++ask) {
        app->click(overlay + ".btnOurWork");
        auto gate = ParentGate::current(app->session());
        ASSERT_NE(gate, nullptr);
        const std::string q = gate->question();
        SCOPED_TRACE(q);
        EXPECT_EQ(q.find_first_of("0123456789"), std::string::npos);
        const bool product = q.find(" times ") != std::string::npos;
        const bool sum = q.find(" plus ") != std::string::npos;
        ASSERT_NE(product, sum);
        kinds.insert(product ? "times" : "plus");
        if (product) {
            EXPECT_GE(gate->answer(), 12);
            EXPECT_LE(gate->answer(), 81);
        } else {
            EXPECT_GE(gate->answer(), 22);
            EXPECT_LE(gate->answer(), 98);
        }
        gate->cancel();
        app->advance(TapGuard::kGuardMs);
    }
    EXPECT_EQ(kinds.size(), 2u);
}

// Three wrong answers in a row rest the keys for 30 s of the host's clock, counted down on the
// card; asking again does not end the rest; once it is over a right answer passes.
TEST_F(Gate, ThreeWrongAnswersRestTheGateWithACountdown) {
    start();
    std::string overlay = openCredits();
    app->click(overlay + ".btnOurWork");
    app->advance(TapGuard::kGuardMs);
    auto gate = ParentGate::current(app->session());
    ASSERT_NE(gate, nullptr);
    for (int miss = 0; miss < ParentGate::kMissesBeforeRest; ++miss) {
        EXPECT_FALSE(gate->resting());
        answer(gate->answer() == 98 ? 97 : gate->answer() + 1);
    }
    ASSERT_TRUE(gate->resting());
    EXPECT_TRUE(logHas(app->takeLog(), "parent gate: resting"));
    EXPECT_EQ(text(*app, "parentGate.txtQuestion"), "Please wait 30 seconds.");
    // Even the answer asked before is refused while the keys rest.
    const int before = gate->answer();
    answer(before);
    EXPECT_EQ(ParentGate::current(app->session()), gate);
    EXPECT_TRUE(gate->typed().empty());
    app->advance(10000);
    EXPECT_EQ(text(*app, "parentGate.txtQuestion"), "Please wait 20 seconds.");
    gate->cancel();
    app->advance(TapGuard::kGuardMs);
    app->click(overlay + ".btnOurWork");
    gate = ParentGate::current(app->session());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->resting());
    EXPECT_EQ(text(*app, "parentGate.txtQuestion"), "Please wait 20 seconds.");
    app->advance(19000);
    EXPECT_EQ(text(*app, "parentGate.txtQuestion"), "Please wait 1 second.");
    app->advance(1000);
    EXPECT_FALSE(gate->resting());
    EXPECT_EQ(text(*app, "parentGate.txtQuestion"), gate->question());
    EXPECT_NE(gate->question().find("What is"), std::string::npos);
    answer(gate->answer());
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
    ASSERT_EQ(opened(*app).size(), 1u);
}

TEST_F(Gate, TheDonationFormOpensOnlyPastTheGate) {
    start();
    app->clip("mcCon")->gotoAndStop(75);
    app->lectern()->refreshPage();
    EXPECT_TRUE(app->shown("mcCon.btnPaypal"));
    EXPECT_FALSE(app->shown("mcCon.mcPopup"));
    app->click("mcCon.btnPaypal");
    ASSERT_NE(ParentGate::current(app->session()), nullptr);
    EXPECT_FALSE(app->shown("mcCon.mcPopup"));
    // A swipe across the gate turns no page beneath it.
    app->swipe(600, 700, 100, 700);
    EXPECT_EQ(page(*app), 75);
    answer(ParentGate::current(app->session())->answer());
    EXPECT_TRUE(app->shown("mcCon.mcPopup"));
    // The form's own send goes out at once: the grown-up is already past the gate.
    app->click("mcCon.mcPopup.submit");
    auto events = opened(*app);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, "_top");
}

// The prompt a rating service brings up by itself after enough launches waits behind the same
// gate: "Back" declines it (the service then reminds later), the answer lets it show, and with
// the gate off it shows at once.
TEST_F(Gate, TheServicesOwnRatingPromptWaitsForTheAnswer) {
    for (bool gateOn : {true, false}) {
        SCOPED_TRACE(gateOn ? "gate on" : "gate off");
        start(gateOn);
        const auto& gate = app->host().rating().promptGate();
        ASSERT_TRUE(gate);
        int shown = 0, declined = 0;
        auto show = [&] { ++shown; };
        auto decline = [&] { ++declined; };
        gate(show, decline);
        if (!gateOn) {
            EXPECT_EQ(ParentGate::current(app->session()), nullptr);
            EXPECT_EQ(shown, 1);
            app.reset();
            continue;
        }
        ASSERT_NE(ParentGate::current(app->session()), nullptr);
        EXPECT_EQ(shown + declined, 0);
        app->click("parentGate.btnGateBack");
        EXPECT_EQ(declined, 1);
        EXPECT_TRUE(logHas(app->takeLog(), "parent gate: cancelled for the rating prompt"));

        gate(show, decline);
        answer(ParentGate::current(app->session())->answer());
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(declined, 1);
        // While a gate stands, a second prompt is declined rather than left waiting.
        gate(show, decline);
        gate(show, decline);
        EXPECT_EQ(declined, 2);
        app.reset();
    }
}

// A prompt the launch count has made due never covers the start screen: it comes, behind the
// gate, once the credits have opened, and once a run.
TEST_F(Gate, TheDuePromptWaitsForTheCredits) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    app = std::make_unique<AppHarness>(AppHarness::realBundle());
    app->host().rating().setLaunchesUntilPrompt(1);
    app->advance(3000);
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
    openWiredReader(*app);
    app->advance(2000);
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
    app->click("btnHelp");
    app->advance(CreditsScreen::kFadeMs + 100);
    auto gate = ParentGate::current(app->session());
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(logHas(app->takeLog(), "parent gate: asked for the rating prompt"));
    app->advance(TapGuard::kGuardMs);
    answer(gate->answer());
    auto events = opened(*app);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Rate);
    app->namedKey("escape");
    app->advance(1000);
    app->click("btnHelp");
    app->advance(1000);
    EXPECT_EQ(ParentGate::current(app->session()), nullptr);
}

TEST(GateWords, NumbersAreWrittenOut) {
    const std::pair<int, const char*> cases[] = {{0, "zero"},          {7, "seven"},
                                                 {13, "thirteen"},     {20, "twenty"},
                                                 {28, "twenty-eight"}, {99, "ninety-nine"}};
    for (auto [n, words] : cases) EXPECT_EQ(ParentGate::numberWords(n), words) << n;
}

}  // namespace
}  // namespace app::testing
