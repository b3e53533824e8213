// What a progress screen needs, made from the progress a reading session kept and the book.
#include <gtest/gtest.h>

#include <functional>

#include "app/ProgressSummary.h"
#include "runtime/Node.h"
#include "test_shell_support.h"
#include "test_sound_fixture.h"

using app::ProgressSummary;
using Counts = app::ReadingProgress::Counts;

namespace app::testing {
namespace {

// The numbered buttons the live tree shows under the book's clip.
int liveItems(AppHarness& app) {
    int items = 0;
    // A std::function, because the walk calls itself by name for the children of each node.
    std::function<void(const rt::Node&)> walk = [&](const rt::Node& node) {
        for (const auto& child : node.children()) {
            const std::string& name = child->name();
            // The length test keeps out a bare "btn", which has no character after the prefix to
            // fail the digit test. So "btn12" counts, while "btn" and "btnView" do not.
            if (child->kind() == rt::NodeKind::Button && name.size() > 3 &&
                name.rfind("btn", 0) == 0 &&
                name.find_first_not_of("0123456789", 3) == std::string::npos)
                ++items;
            walk(*child);
        }
    };
    walk(*app.node("mcCon"));
    return items;
}

TEST(ProgressSummary, ChaptersCountThePagesAndItemsOfAReadingSession) {
    SoundReader app;
    app.page(5);
    app.advance(500);  // past the hold on taps a page change makes
    // Three taps on two buttons: btn2 counts once, so page 5 gives two items heard and the tap on
    // page 7 makes three.
    app.click("mcCon.mcL1.mcBtnCon.btn2");
    app.click("mcCon.mcL1.mcBtnCon.btn1");
    app.click("mcCon.mcL1.mcBtnCon.btn2");
    // Counted while page 5 still stands, because liveItems sees only the page now in the tree.
    const int itemsOn5 = liveItems(app);
    app.page(7);
    app.advance(500);
    app.click("mcCon.mcPanel.btnCon1.btn2");
    const int itemsOn7 = liveItems(app);
    int itemsOn4and6 = 0;
    for (int page : {4, 6}) {
        app.page(page);
        itemsOn4and6 += liveItems(app);
    }
    // Pages 3 to 7 have now been shown and page 2 has not, so the next page expected below is 2,
    // not the 8 that follows the furthest page read.
    app.page(3);

    ProgressSummary s =
        ProgressSummary::of(app.session().progress.counts(), app.library(), "2026-12-30");
    ASSERT_EQ(s.chapters.size(), 2u);
    // Pages 4 to 7 were all visited, with 3 items heard out of those counted live on the four
    // pages.
    EXPECT_EQ(s.chapters[0], (ProgressSummary::Chapter{"_1_2", 4, 7, 4, 4, 3,
                                                       itemsOn5 + itemsOn7 + itemsOn4and6}));
    // Shows that the live count found more than the two buttons tapped on page 5, so the total
    // above is not just a count of taps.
    EXPECT_GT(itemsOn5, 2);
    EXPECT_EQ(s.chapters[1].label, "_c");
    EXPECT_EQ(s.chapters[1].firstPage, 8);
    EXPECT_EQ(s.chapters[1].lastPage, 9);
    EXPECT_EQ(s.chapters[1].pagesVisited, 0);
    EXPECT_EQ(s.chapters[1].itemsHeard, 0);
    EXPECT_EQ(s.nextPage, 2);
}

// The window holds today and the 13 days before it, here across a year's end: 21 to 31 December
// are indexes 0 to 10, so 1 January is index 11. The 60 seconds of 20 December fall outside, 600
// seconds become 10.0 minutes, 90 become 1.5, and a day without reading stays in the list with
// 0.0.
TEST(ProgressSummary, TheLastFourteenDaysEndTodayInMinutes) {
    Counts counts;
    counts.days = {{"2026-12-20", 60}, {"2026-12-21", 600}, {"2027-01-03", 90}};
    counts.pages = {2, 3, 5};
    ProgressSummary s = ProgressSummary::of(counts, rt::Library(), "2027-01-03");
    ASSERT_EQ(s.days.size(), 14u);
    EXPECT_EQ(s.days.front(), (ProgressSummary::Day{"2026-12-21", 10.0}));
    EXPECT_EQ(s.days[11], (ProgressSummary::Day{"2027-01-01", 0.0}));
    EXPECT_EQ(s.days.back(), (ProgressSummary::Day{"2027-01-03", 1.5}));
    EXPECT_TRUE(s.chapters.empty());  // a library without the book has no chapters
}

// On the primer itself, every page's count of items is what the page shows.
TEST(ProgressSummary, EveryPageOfThePrimerCountsTheItemsItShows) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    AppHarness app(AppHarness::realBundle());
    openWiredReader(app);
    // With nothing read, the items of a chapter can come only from the book in the library, which
    // is what the live pages are compared with.
    Counts none;
    ProgressSummary s = ProgressSummary::of(none, app.library(), "2026-12-30");
    ASSERT_FALSE(s.chapters.empty());
    EXPECT_EQ(s.nextPage, 2);
    int total = 0;
    for (const auto& chapter : s.chapters) {
        int items = 0;
        for (int page = chapter.firstPage; page <= chapter.lastPage; ++page) {
            goToPage(app, page);
            items += liveItems(app);
        }
        EXPECT_EQ(chapter.items, items) << chapter.label;
        total += chapter.items;
    }
    // Without this, two counts that both found nothing would agree in every chapter and pass.
    EXPECT_GT(total, 0);
    EXPECT_EQ(s.chapters.back().lastPage, 75);
}

}  // namespace
}  // namespace app::testing
