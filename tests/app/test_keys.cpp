// The keyboard on the reader: each key does what its on-screen control does, and only while
// that control could be tapped.
#include <gtest/gtest.h>

#include "app/BookmarkStore.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

// A named key ("left") or, when `name` is null, a character code.
struct Press {
    const char* name;
    int code;
};
void press(AppHarness& app, const Press& p) {
    if (p.name)
        app.namedKey(p.name);
    else
        app.key(p.code);
}

TEST(Keys, PageKeysTurnAsTheArrowsDo) {
    struct Case {
        int from;
        Press key;
        int to;
    };
    const Case cases[] = {
        {1, {"left", 0}, 2},   {5, {"left", 0}, 6}, {5, {"pagedown", 0}, 6}, {5, {"right", 0}, 4},
        {5, {"pageup", 0}, 4}, {5, {"home", 0}, 1}, {1, {"right", 0}, 1},    {75, {"left", 0}, 75},
        {1, {"home", 0}, 1},   {5, {"up", 0}, 5},   {5, {nullptr, 'x'}, 5},  {5, {"f11", 0}, 5},
    };
    AppHarness app(shellFixture());
    openWiredReader(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.name ? c.key.name : "char") + " from " +
                     std::to_string(c.from));
        goToPage(app, c.from);
        press(app, c.key);
        EXPECT_EQ(page(app), c.to);
        EXPECT_EQ(text(app, "txtPage"), Lectern::pageLabel(c.to, 75));
        EXPECT_EQ(app.lectern()->currentFrameLabel(), "main");
    }
}

TEST(Keys, SpaceLoopAndBookmarkActAsTheirControls) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    goToPage(app, 4);
    app.frames(2);
    app.takeSounds();
    app.namedKey("space");
    EXPECT_EQ(stopAlls(app.takeSounds()), 1);

    for (int code : {int{'l'}, int{'L'}}) {
        int before = app.clip("mcLoop")->currentFrame();
        app.key(code);
        app.frames(1);
        EXPECT_NE(app.clip("mcLoop")->currentFrame(), before) << static_cast<char>(code);
    }
}

TEST(Keys, BTogglesThePagesBookmarkAsTheRibbonDoes) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    AppHarness app(AppHarness::realBundle());
    openWiredReader(app);
    goToPage(app, 4);
    app.advance(1000);
    ASSERT_FALSE(app.session().bookmarks.flag(4));
    app.key('b');
    EXPECT_TRUE(app.session().bookmarks.flag(4));
    // While the ribbon moves a tap changes nothing, and so does the key.
    app.key('B');
    EXPECT_TRUE(app.session().bookmarks.flag(4));
    app.advance(1000);
    app.key('B');
    EXPECT_FALSE(app.session().bookmarks.flag(4));
}

TEST(Keys, ADigitOpensTheDialogWithItTypedAndEnterGoes) {
    AppHarness app(shellFixture());
    openWiredReader(app);
    app.key('3');
    app.advance(200);
    ASSERT_TRUE(visible(app, "mcPageDialog"));
    EXPECT_EQ(text(app, "mcPageDialog.txtPage"), "3");
    // Further digits are typing, not a new dialog.
    app.key('7');
    app.type("7");
    EXPECT_EQ(text(app, "mcPageDialog.txtPage"), "37");
    // Keys for the covered page do nothing while the dialog stands.
    app.namedKey("left");
    app.key('b');
    EXPECT_EQ(page(app), 1);
    EXPECT_FALSE(app.session().bookmarks.flag(1));
    app.namedKey("enter");
    EXPECT_FALSE(visible(app, "mcPageDialog"));
    EXPECT_EQ(page(app), 37);
    // A digit starts a new number, not one added to the last.
    app.key('9');
    app.namedKey("enter");
    EXPECT_EQ(page(app), 9);
}

TEST(Keys, NothingActsBeforeTheControlsAreWiredOrUnderTheCredits) {
    const Press keys[] = {{"left", 0},    {"pagedown", 0}, {"space", 0},
                          {nullptr, 'l'}, {nullptr, 'b'},  {nullptr, '4'}};
    AppHarness app(shellFixture());
    // On the start screen and in the reader's first moments, before its handlers are wired.
    for (bool reader : {false, true}) {
        app.advance(kFrameMs + 420);
        if (reader) app.click("btnPlay");
        for (const Press& k : keys) press(app, k);
        EXPECT_EQ(app.lectern()->currentFrameLabel(), reader ? "main" : "play");
        if (!reader) continue;
        EXPECT_EQ(page(app), 1);
        EXPECT_FALSE(visible(app, "mcPageDialog"));
    }
    app.advance(720);
    app.click("btnHelp");
    app.advance(700);
    ASSERT_TRUE(app.session().creditWindow);
    int loop = app.clip("mcLoop")->currentFrame();
    for (const Press& k : keys) press(app, k);
    app.frames(1);
    EXPECT_EQ(page(app), 1);
    EXPECT_EQ(app.clip("mcLoop")->currentFrame(), loop);
    EXPECT_FALSE(app.session().bookmarks.flag(1));
    EXPECT_FALSE(visible(app, "mcPageDialog"));
    // Escape closes the overlay, and the keys work again.
    app.namedKey("escape");
    app.advance(700);
    ASSERT_FALSE(app.session().creditWindow);
    app.namedKey("left");
    EXPECT_EQ(page(app), 2);
}

}  // namespace
}  // namespace app::testing
