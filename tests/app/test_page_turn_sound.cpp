// Every page turn silences what the page before was saying, on the primer's own bundle.
#include <gtest/gtest.h>

#include "test_shell_support.h"

namespace app::testing {
namespace {

TEST(PageTurnSound, EveryTurnEitherWayStopsTheSound) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    AppHarness app(AppHarness::realBundle());
    openWiredReader(app);
    // Each direction takes last - 1 turns, so the btnPrev pass starts where the btnNext pass ended
    // and walks the same pages back.
    const int last = app.clip("mcCon")->totalFrames();
    for (const char* control : {"btnNext", "btnPrev"}) {
        const bool forward = std::string(control) == "btnNext";
        for (int turn = 1; turn < last; ++turn) {
            const int from = page(app);
            // Drops the sounds recorded before this turn, so a stop counted below can only come
            // from the handler.
            app.takeSounds();
            rt::Event none;
            if (forward)
                app.lectern()->nextHandler(none);
            else
                app.lectern()->prevHandler(none);
            // Fatal, since later turns would start from the wrong page.
            ASSERT_EQ(page(app), forward ? from + 1 : from - 1);
            EXPECT_GE(stopAlls(app.takeSounds()), 1) << control << " from page " << from;
        }
    }
}

}  // namespace
}  // namespace app::testing
