// The closing page's donation form, once open, leaves the page's number in sight.
#include <gtest/gtest.h>

#include "runtime/TextField.h"
#include "test_real_reader.h"

namespace app::testing {
namespace {

using ClosingPage = RealReader;

// The texts of the page itself, its number among them.
std::vector<rt::TextField*> pageTexts(rt::Clip& content) {
    std::vector<rt::TextField*> out;
    for (const auto& child : content.children())
        for (const auto& node : child->children())
            if (auto* t = dynamic_cast<rt::TextField*>(node.get())) out.push_back(t);
    return out;
}

TEST_F(ClosingPage, TheOpenFormLeavesThePageNumberInSight) {
    int last = pages();
    rt::Clip& con = toPage(last);
    rt::Node* form = app->node("mcCon.mcPopup");
    ASSERT_NE(form, nullptr);
    form->setVisible(true);
    rt::Rect f = form->stageBounds();
    int numbers = 0;
    for (rt::TextField* t : pageTexts(con)) {
        rt::Rect n = t->stageBounds();
        if (t->text() == std::to_string(last)) {
            ++numbers;
            EXPECT_LT(f.y + f.h, n.y)
                << "the form reaches " << f.y + f.h << ", the number at " << n.y;
        }
        // no text of the page is cut by the form's top edge
        EXPECT_FALSE(n.y < f.y && f.y < n.y + n.h) << t->text();
    }
    EXPECT_EQ(numbers, 1);
    // and stays clear of the top bar
    EXPECT_GT(f.y, app->node("mcBars.mcTopBar")->stageBounds().h);
}

}  // namespace
}  // namespace app::testing
