// Ways out that a child can see, and a bookmark list that says what each page is, on the
// primer's own bundle.
#include <gtest/gtest.h>

#include "app/BookmarkStore.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

class WaysOut : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle());
        openWiredReader(*app);
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(WaysOut, TheDialogsCancelAndItsBackdropBothClose) {
    for (const char* way : {"mcPageDialog.btnCancel", "mcPageDialog.mcPopBg"}) {
        SCOPED_TRACE(way);
        app->click("btnPage");
        app->advance(200);
        ASSERT_TRUE(app->shown("mcPageDialog"));
        rt::Node* target = app->node(way);
        rt::Rect b = target->stageBounds();
        // The backdrop is tapped beside the card, where nothing else stands.
        if (std::string(way).ends_with("mcPopBg"))
            app->tapAt(b.x + 40, b.y + 200);
        else
            app->click(way);
        EXPECT_FALSE(app->shown("mcPageDialog"));
        EXPECT_EQ(page(*app), 1);
    }
}

TEST_F(WaysOut, TheCreditsCloseButtonAndTheOldTargetsClose) {
    for (const char* way : {"btnCloseCredits", "mcHead", "pic1", "pic2"}) {
        SCOPED_TRACE(way);
        app->click("btnHelp");
        app->advance(700);
        ASSERT_TRUE(app->session().creditWindow);
        std::string overlay =
            "#" + std::to_string(app->lectern()->childIndex(app->session().creditWindow.get()));
        app->click(overlay + "." + way);
        app->advance(700);
        EXPECT_FALSE(app->session().creditWindow);
    }
}

TEST_F(WaysOut, BookmarkRowsShowTheirPagesTitles) {
    struct Case {
        int page;
        const char* title;
    };
    const Case cases[] = {{2, "Welcome!"}, {75, "Well done!"}};
    app->clip("mcCon")->gotoAndStop(2);
    app->lectern()->refreshPage();
    app->advance(100);
    for (const Case& c : cases) app->session().bookmarks.setFlag(c.page, true);
    app->click("mcCon.mcBookMe.btnBookmarks");
    const std::string list = "mcCon.mcBookMe.mcWinBookList.mcCon";
    for (int row = 0; row < 2; ++row) {
        std::string at = list + ".#" + std::to_string(row);
        EXPECT_EQ(text(*app, at + ".txtPageNumber"), std::to_string(cases[row].page));
        EXPECT_EQ(text(*app, at + ".txtPageTitle"), cases[row].title);
    }
    // A lesson page takes the title it shows at its head.
    EXPECT_FALSE(app->clip("mcCon")->prop("title30").empty());
}

}  // namespace
}  // namespace app::testing
