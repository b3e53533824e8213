// Every control a finger can reach, on every screen and page of the primer's own bundle: big
// enough for a small finger, and apart from its neighbours that do something else.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>

#include "app/BookmarkStore.h"
#include "app/ui/ParentGate.h"
#include "main/NodeReport.h"
#include "runtime/Button.h"
#include "runtime/TextField.h"
#include "test_shell_support.h"

namespace app::testing {
namespace {

constexpr double kLeast = 88;
constexpr double kRound = 96;  // the reader's round controls in its bars
constexpr double kApart = 8;
const std::set<std::string> kRoundControls = {"btnBack", "btnHelp", "btnNext", "btnPause",
                                              "btnPage", "btnPrev", "mcLoop",  "btnClose"};

struct Control {
    rt::Node* node;
    rt::Rect box;
};

bool isControl(rt::Node& n) {
    if (n.kind() == rt::NodeKind::Button) return true;
    if (auto* t = dynamic_cast<rt::TextField*>(&n); t && t->isInput()) return true;
    auto* clicks = n.listeners(rt::EventType::Click);
    return clicks && !clicks->empty();
}

void collect(rt::Node& n, std::vector<Control>& out) {
    if (!n.visible()) return;
    if (isControl(n)) {
        rt::Rect b = n.stageBounds();
        if (b.w > 0 && b.h > 0) out.push_back({&n, b});
    }
    for (auto& c : n.children()) collect(*c, out);
}

bool within(const rt::Node* inner, const rt::Node* outer) {
    for (const rt::Node* n = inner; n; n = n->parent())
        if (n == outer) return true;
    return false;
}

bool contains(const rt::Rect& a, const rt::Rect& b) {
    return a.x <= b.x && a.y <= b.y && a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h;
}

double gap(const rt::Rect& a, const rt::Rect& b) {
    double dx = std::max({0.0, b.x - (a.x + a.w), a.x - (b.x + b.w)});
    double dy = std::max({0.0, b.y - (a.y + a.h), a.y - (b.y + b.h)});
    if (dx == 0 && dy == 0) return -1;  // overlapping
    return std::max(dx, dy);
}

// Controls of one family (the items of a panel, the keys of a keypad, the amounts of a form)
// stand side by side by design: they are named alike under one parent.
std::string stem(const rt::Node& n) {
    std::string s;
    for (char c : n.name())
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '_') s += c;
    return s;
}
bool alike(const rt::Node& a, const rt::Node& b) {
    return a.parent() == b.parent() && stem(a) == stem(b);
}

std::string describe(const Control& c) {
    std::ostringstream o;
    o << c.node->path() << " [" << c.box.x << "," << c.box.y << " " << c.box.w << "x" << c.box.h
      << "]";
    return o.str();
}

// The controls a tap can reach: those on top at their own centre, within the display.
std::vector<Control> reachable(AppHarness& app) {
    std::vector<Control> all;
    collect(*app.stage().root(), all);
    std::vector<Control> out;
    for (const Control& c : all) {
        double cx = c.box.x + c.box.w / 2, cy = c.box.y + c.box.h / 2;
        if (cx < 0 || cy < 0 || cx > app.stage().width() || cy > app.stage().height()) continue;
        rt::Node* hit = app.stage().hitTest(cx, cy);
        if (hit && within(hit, c.node)) out.push_back(c);
    }
    return out;
}

void checkScreen(AppHarness& app, const std::string& screen) {
    SCOPED_TRACE(screen);
    std::vector<Control> controls = reachable(app);
    for (const Control& c : controls) {
        double least = c.node->parent() == app.lectern() && kRoundControls.count(c.node->name())
                           ? kRound
                           : kLeast;
        EXPECT_GE(std::min(c.box.w, c.box.h), least) << describe(c);
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Control &a = controls[i], &b = controls[j];
            if (alike(*a.node, *b.node) || within(a.node, b.node) || within(b.node, a.node))
                continue;
            // A backdrop that closes what stands on it is beneath, not beside, its controls.
            if (contains(a.box, b.box) || contains(b.box, a.box)) continue;
            EXPECT_GE(gap(a.box, b.box), kApart) << describe(a) << " and " << describe(b);
        }
}

class TouchTargets : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        app = std::make_unique<AppHarness>(AppHarness::realBundle());
    }
    void toPage(int p) {
        app->clip("mcCon")->gotoAndStop(p);
        app->lectern()->refreshPage();
        app->advance(200);
    }
    std::unique_ptr<AppHarness> app;
};

TEST_F(TouchTargets, EveryScreenAndPage) {
    AppHarness& a = *app;
    a.advance(kFrameMs + 420);
    checkScreen(a, "start");
    a.click("btnPlay");
    a.advance(720);
    int total = a.clip("mcCon")->totalFrames();
    for (int p = 1; p <= total; ++p) {
        toPage(p);
        checkScreen(a, "page " + std::to_string(p));
    }
    // The bookmark window with a few pages in its list, and the current page's button.
    toPage(20);
    for (int p : {3, 9, 20}) a.session().bookmarks.setFlag(p, true);
    a.click("mcCon.mcBookMe.btnBookmarks");
    a.advance(TapGuard::kGuardMs);
    checkScreen(a, "bookmark window");
    a.click("mcCon.mcBookMe.mcWinBookList.mcCon.#0.btnDeleteBook");
    ASSERT_TRUE(a.shown("mcCon.mcBookMe.mcWinBookList.mcUndo"));
    checkScreen(a, "bookmark window with its undo");
    a.click("mcCon.mcBookMe.mcWinBookList.btnCloseBookMarkWin");
    a.advance(TapGuard::kGuardMs);
    a.click("btnPage");
    a.advance(TapGuard::kGuardMs);
    checkScreen(a, "go-to-page dialog");
    a.click("btnPage");
    a.advance(TapGuard::kGuardMs);
    a.click("btnHelp");
    a.advance(700);
    ASSERT_TRUE(a.session().creditWindow);
    checkScreen(a, "credits");
    std::string overlay =
        "#" + std::to_string(a.lectern()->childIndex(a.session().creditWindow.get()));
    a.click(overlay + ".btnOurWork");
    a.advance(TapGuard::kGuardMs);
    checkScreen(a, "parent gate");
    a.click("parentGate.btnGateBack");
    a.advance(TapGuard::kGuardMs);
    a.click(overlay + ".mcHead");
    a.advance(800);
    toPage(total);
    a.click("mcCon.btnPaypal");
    ParentGate::current(a.session())->digit(0);  // wrong on purpose: the gate stays for a look
    for (char d : std::to_string(ParentGate::current(a.session())->answer()))
        a.click(std::string("parentGate.btnKey") + d);
    checkScreen(a, "donation form");
    // Back on the start screen with a lesson page to carry on at.
    toPage(14);
    a.lectern()->gotoAndStop("play");
    a.advance(500);
    ASSERT_TRUE(a.shown("btnCarryOn"));
    checkScreen(a, "start with its carry-on");
}

}  // namespace
}  // namespace app::testing
