// A page's title stands on the page's middle, as its art does, wherever the bookmark control at
// the top right leaves it the room; no title or instruction runs under that control.
#include <gtest/gtest.h>
#include <pango/pango.h>

#include <sstream>

#include "runtime/TextField.h"
#include "runtime/render/TextLayout.h"
#include "test_real_reader.h"

namespace app::testing {
namespace {

constexpr double kPageCentre = 375;

// The centred texts at the top of the page's sheet (the unnamed clip that carries its paper),
// level with the bookmark control.
std::vector<rt::TextField*> sheetTexts(rt::Clip& content) {
    std::vector<rt::TextField*> out;
    rt::Node* control = content.childByName("mcBookMe");
    if (!control) return out;
    double below = control->boundsInParent().y + control->boundsInParent().h;
    for (const auto& child : content.children()) {
        if (child->kind() != rt::NodeKind::Clip || !child->name().empty()) continue;
        for (const auto& node : child->children())
            if (auto* t = dynamic_cast<rt::TextField*>(node.get());
                t && t->style().align == rt::TextStyle::Align::Center && t->y() < below)
                out.push_back(t);
    }
    return out;
}

rt::TextField* title(rt::Clip& content) {
    for (rt::TextField* t : sheetTexts(content))
        if (t->style().bold) return t;
    return nullptr;
}

// Where a centred text's ink reaches, left and right, on the page.
std::pair<double, double> inkSpan(const rt::TextField& t) {
    double mid = t.x() + t.width() / 2;
    return {mid - t.textWidth() / 2, mid + t.textWidth() / 2};
}

using PageHeader = RealReader;

TEST_F(PageHeader, AShortTitleStandsOnThePagesMiddle) {
    struct Case {
        int page;
        const char* text;
    };
    for (const Case& c : {Case{2, "Welcome!"}, Case{3, "The letters"}, Case{75, "Well done!"}}) {
        SCOPED_TRACE(c.page);
        rt::TextField* t = title(toPage(c.page));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->text(), c.text);
        auto [left, right] = inkSpan(*t);
        EXPECT_NEAR((left + right) / 2, kPageCentre, 1);
    }
}

TEST_F(PageHeader, NoHeaderRunsUnderTheBookmarkControl) {
    int total = pages(), moved = 0;
    for (int p = 2; p <= total; ++p) {
        rt::Clip& con = toPage(p);
        rt::Node* control = app->node("mcCon.mcBookMe");
        ASSERT_NE(control, nullptr);
        double edge = control->stageBounds().x;
        for (rt::TextField* t : sheetTexts(con)) {
            auto [left, right] = inkSpan(*t);
            EXPECT_LT(right, edge) << "page " << p << ": " << t->text();
            EXPECT_GT(left, 12) << "page " << p << ": " << t->text();
        }
        if (rt::TextField* t = title(con); t && t->x() + t->width() / 2 > kPageCentre - 80) ++moved;
    }
    // Most titles are short enough to reach the middle, or near it.
    EXPECT_GT(moved, total / 2);
}

void wrappedFields(rt::Node& n, std::vector<rt::TextField*>& out) {
    if (!n.visible()) return;
    if (auto* t = dynamic_cast<rt::TextField*>(&n); t && t->style().multiline && !t->isInput())
        out.push_back(t);
    for (auto& c : n.children()) wrappedFields(*c, out);
}

// How many words each laid-out line of a field holds.
std::vector<int> wordsPerLine(const rt::TextField& t) {
    std::vector<int> out;
    PangoLayout* layout = rt::render::layoutOf(t).layout;
    if (!layout) return out;
    const char* text = pango_layout_get_text(layout);
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        std::istringstream words(std::string(text + line->start_index, line->length));
        int count = 0;
        for (std::string w; words >> w;) ++count;
        out.push_back(count);
    }
    return out;
}

TEST_F(PageHeader, NoWrappedLineOfAnyPageHoldsALoneWord) {
    int wrapped = 0;
    for (int p = 2; p <= pages(); ++p) {
        std::vector<rt::TextField*> fields;
        wrappedFields(toPage(p), fields);
        for (rt::TextField* t : fields) {
            std::vector<int> counts = wordsPerLine(*t);
            if (counts.size() < 2) continue;
            ++wrapped;
            for (int c : counts) EXPECT_GE(c, 2) << "page " << p << ": " << t->text();
        }
    }
    EXPECT_GT(wrapped, 20);
}

}  // namespace
}  // namespace app::testing
