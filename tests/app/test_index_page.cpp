// The index opens with its heading clear of the top bar and its hint on how to use the list
// above the list, where it is read before the first swipe.
#include <gtest/gtest.h>

#include "runtime/TextField.h"
#include "test_real_reader.h"

namespace app::testing {
namespace {

using IndexPage = RealReader;

constexpr double kMarksRoom = 20;

TEST_F(IndexPage, TheHintStandsAboveTheListAndTheHeadingClearsTheBar) {
    rt::Node* list = app->node("mcCon.clip");
    rt::Node* first = app->node("mcCon.clip.mcBtnCon.btn_1");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(first, nullptr);
    const double barBottom = app->node("mcBars.mcTopBar")->stageBounds().y +
                             app->node("mcBars.mcTopBar")->stageBounds().h;
    const double listTop = first->stageBounds().y;
    int hints = 0;
    for (const auto& node : list->children()) {
        auto* text = dynamic_cast<rt::TextField*>(node.get());
        if (!text) continue;
        rt::Rect box = text->stageBounds();
        EXPECT_LT(box.y + box.h, listTop + 1) << text->text();
        EXPECT_GE(box.y, barBottom + kMarksRoom) << text->text();
        if (text->text().find("Swipe") != std::string::npos) ++hints;
    }
    EXPECT_EQ(hints, 1);
    // Entering the index again arranges nothing twice.
    toPage(3);
    toPage(1);
    EXPECT_NEAR(app->node("mcCon.clip.mcBtnCon.btn_1")->stageBounds().y, listTop, 0.5);
}

}  // namespace
}  // namespace app::testing
