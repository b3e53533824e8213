/*
 * Checks the strip of other apps in the credits at three levels: the arithmetic that sizes and
 * places its items, the list file packaged with the app, and the strip as it is built on screen.
 * For the last, the fixture starts a harness on a bundle, opens the reader and then the credits,
 * and reaches the items through the overlay's children. Tests that need a damaged list work on a
 * temporary copy of the bundle, which is altered before the app starts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "app/timeline/AppIcon.h"
#include "app/timeline/MoreAppsList.h"
#include "app/timeline/MoreAppsStrip.h"
#include "runtime/Bitmap.h"
#include "runtime/TextField.h"
#include "test_credits_support.h"

namespace fs = std::filesystem;

namespace app::testing::credits {
namespace {

// The width is the larger of 120 and the text plus 5, with fractions kept: 115 gives exactly 120,
// 115.5 gives 120.5, and an empty label still gets 120.
TEST(StripLayout, LabelWidthIsTheTextPlusFiveAtLeast120) {
    const std::pair<double, double> cases[] = {{200, 205}, {50, 120},      {0, 120},
                                               {115, 120}, {115.5, 120.5}, {300.25, 305.25}};
    for (auto [measured, width] : cases)
        EXPECT_DOUBLE_EQ(AppIcon::labelWidthFor(measured), width) << measured;
}

TEST(StripLayout, ItemsStandAtWholeRunningPositions) {
    const double widths[] = {120, 205.5, 130};
    const double expected[] = {0, 130, 345};
    double position = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(position, expected[i]) << i;
        // The next position is the old one plus the width plus a gap of 10, with the fraction
        // dropped: 130 + 205.5 + 10 is 345.5 and becomes 345.
        position = MoreAppsList::nextPosition(position, widths[i]);
    }
    EXPECT_DOUBLE_EQ(position, 485);
}

TEST(StripLayout, ReleaseWithin100UnitsIsATap) {
    const std::tuple<double, double, bool> cases[] = {
        {300, 400, true}, {300, 200, true}, {300, 401, false}, {300, 199, false}, {0, 0, true}};
    for (auto [press, release, tap] : cases)
        EXPECT_EQ(MoreAppsList::isTap(press, release), tap) << press << " -> " << release;
}

// The list packaged with the app: its form, and a logo in the package for every row.
TEST(PackagedList, FifteenRowsWithCharacterDataAddressesAndPackagedLogos) {
    fs::path dir = fs::path(LECTERN_SOURCE_DIR) / "content";
    std::ifstream in(dir / MoreAppsList::kListPath, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that failed to open leaves the text empty, and this stops the test there.
    ASSERT_GE(text.size(), 3u);
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(text.find("<?xml"), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(text.data(), text.size()));
    int rows = 0;
    for (pugi::xml_node app : doc.document_element().children("app")) {
        ++rows;
        pugi::xml_node url = app.child("app_url").first_child();
        // A CDATA section lets an address hold a bare ampersand; pugixml keeps such a section as
        // its own node type by default.
        EXPECT_EQ(url.type(), pugi::node_cdata) << rows;
        EXPECT_EQ(std::string(url.value()).rfind("https://", 0), 0u) << rows;
        EXPECT_FALSE(std::string(app.attribute("title").as_string()).empty()) << rows;
        EXPECT_STREQ(app.attribute("type").as_string(), "free");
        fs::path logo = dir / app.attribute("logo").as_string();
        // A row with no logo attribute would yield the folder itself, which exists but is not a
        // regular file.
        EXPECT_TRUE(fs::is_regular_file(logo)) << logo;
        EXPECT_EQ(logo.extension(), ".png");
    }
    EXPECT_EQ(rows, 15);
}

struct Strip : ::testing::Test {
    std::unique_ptr<AppHarness> app;
    // Must run before the accessors below, which all look inside the open credits overlay. The
    // last call throws away the openings recorded so far, so that a test counts only its own.
    void start(const std::string& bundle, const std::string& kind = "iOS") {
        app = std::make_unique<AppHarness>(bundle, [&](platform::HeadlessConfig& c) {
            c.platformKind = kind;
            pastTheGate(c);
        });
        openWiredReader(*app);
        app->click("btnHelp");
        app->frames(1);
        app->advance(600);
        opened(*app);
    }
    MoreAppsStrip* strip() const { return overlay(*app)->child<MoreAppsStrip>("mcAppWithMask"); }
    MoreAppsList* content() const { return strip()->child<MoreAppsList>("mcApps"); }
    // The raw pointers are owned by the display tree and must not be used once it is gone.
    // Children of other types are skipped.
    std::vector<AppIcon*> items() const {
        std::vector<AppIcon*> out;
        for (auto& c : content()->childByName("app_container")->children())
            if (auto* i = dynamic_cast<AppIcon*>(c.get())) out.push_back(i);
        return out;
    }
};

TEST_F(Strip, BuildsOneItemPerRowFromThePackagedList) {
    start(fixture());
    ASSERT_EQ(content()->itemCount, 3);
    auto list = items();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->prop("app_url"), "https://example.org/a?x=1&y=2");
    EXPECT_EQ(list[0]->prop("app_type"), "free");
    EXPECT_EQ(list[2]->prop("app_url"), "https://example.org/c");
    // Widths come from the renderer's measure of each title.
    auto* label = list[0]->child<rt::TextField>("txtLabel");
    EXPECT_DOUBLE_EQ(list[0]->backgroundWidth(), AppIcon::labelWidthFor(label->textWidth()));
    EXPECT_DOUBLE_EQ(list[1]->backgroundWidth(), 120);  // empty title
    // Recomputes the positions with the same rule as the layout test, here from the widths the
    // items themselves report.
    double x = 0;
    for (auto* item : list) {
        EXPECT_DOUBLE_EQ(item->x(), x);
        x = MoreAppsList::nextPosition(x, item->backgroundWidth());
    }
    EXPECT_TRUE(strip()->visible());
}

TEST_F(Strip, LogoLeavingTheInstallFolderIsNotLoaded) {
    start(fixture());
    auto list = items();
    auto pic = [](AppIcon* item) { return item->childByName("mcIcons")->child<rt::Bitmap>("pic"); };
    ASSERT_NE(pic(list[0]), nullptr);
    EXPECT_NE(pic(list[0])->surface(), nullptr);
    EXPECT_DOUBLE_EQ(pic(list[0])->boxWidth(), 120);
    // "../outside.png" exists beside the bundle, but is outside it.
    ASSERT_TRUE(fs::exists(fixture() + "/../outside.png"));
    // A refusal may show as no bitmap at all or as a bitmap with no surface; the test accepts
    // both.
    EXPECT_TRUE(!pic(list[1]) || !pic(list[1])->surface());

    // An absolute path to the same picture is refused as well.
    std::string absolute = fs::canonical(fixture() + "/../outside.png").string();
    // In std::filesystem an absolute path replaces the base it is joined to, so this form could
    // leave the folder without any dot-dot in it.
    content()->buildList("<root><app title='x' logo='" + absolute + "'/></root>");
    app->advance(20);
    auto rebuilt = items();
    AppIcon* last = rebuilt.back();
    EXPECT_TRUE(!pic(last) || !pic(last)->surface());
}

TEST_F(Strip, ReleaseUpTo100UnitsFromThePressOpensTheItem) {
    start(fixture());
    auto list = items();
    // From the middle item, 100 units either way still lands on an item.
    rt::Rect b = list[1]->stageBounds();
    double y = b.y + 60, x = b.x + b.w / 2;
    struct Case {
        double dx;
        bool opens;
    };
    for (Case c : {Case{101, false}, Case{100, true}, Case{-100, true}, Case{0, true}}) {
        app->down(x, y);
        app->up(x + c.dx, y);
        auto events = opened(*app);
        app->advance(600);  // let any fling settle
        ASSERT_EQ(events.size(), c.opens ? 1u : 0u) << c.dx;
        if (c.opens) {
            EXPECT_EQ(events[0].window, "_blank");
            EXPECT_EQ(events[0].url.rfind("https://example.org/", 0), 0u);
        }
    }
}

TEST_F(Strip, HiddenOffIosButStillBuilt) {
    start(fixture(), "Android");
    EXPECT_FALSE(strip()->visible());
    EXPECT_EQ(items().size(), 3u);
}

// A bundle copy whose list is replaced (or removed).
struct BundleCopy {
    fs::path dir;
    explicit BundleCopy(const std::string& tag) {
        // The tag and the process id keep the copies of parallel runs apart.
        dir =
            fs::temp_directory_path() / ("lectern-strip-" + tag + "-" + std::to_string(::getpid()));
        // A leftover folder has to go first, as copying onto existing files fails without an
        // overwrite option.
        fs::remove_all(dir);
        fs::copy(fixture(), dir, fs::copy_options::recursive);
    }
    ~BundleCopy() {
        std::error_code ignored;
        // Passing an error code keeps a failed removal from throwing out of the destructor.
        fs::remove_all(dir, ignored);
    }
    fs::path list() const { return dir / "self_advert/app_list.xml"; }
};

TEST_F(Strip, UnreadableOversizedOrBrokenListsBuildNothing) {
    struct Case {
        const char* tag;
        std::function<void(const fs::path&)> prepare;
        const char* logLine;  // null: none expected
    };
    const Case cases[] = {
        {"missing", [](const fs::path& p) { fs::remove(p); }, "IO Error: Unable to load xml file."},
        {"huge",
         [](const fs::path& p) {
             std::ofstream out(p, std::ios::trunc);
             out << "<root>";
             std::string row = "<app title='t'><app_url>https://example.org/x</app_url></app>\n";
             // The bound is inclusive so that the rows alone exceed the limit: with a limit of
             // 1000 and this row of 62 bytes, 1000 / 62 is 16, and the 17 rows written make 1054
             // bytes.
             for (size_t n = 0; n <= MoreAppsList::kMaxListBytes / row.size(); ++n) out << row;
             out << "</root>";
         },
         "IO Error: Unable to load xml file."},
        {"broken", [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << "<root><app"; },
         nullptr},
        {"empty", [](const fs::path& p) { std::ofstream(p, std::ios::trunc) << "<root/>"; },
         nullptr},
    };
    for (const Case& c : cases) {
        BundleCopy copy(c.tag);
        c.prepare(copy.list());
        start(copy.dir.string());
        EXPECT_EQ(items().size(), 0u) << c.tag;
        auto log = app->takeLog();
        bool logged = c.logLine && std::find(log.begin(), log.end(), c.logLine) != log.end();
        EXPECT_EQ(logged, c.logLine != nullptr) << c.tag;
        // The app is released before the copy, which goes at the end of the loop body, so its
        // files are not deleted while it still runs on them.
        app.reset();
    }
}

// On the primer's iOS credits: every label of the strip stands inside its card, clear of the
// strip's bottom edge; the "made for young readers" line is a label on one line, drawn with
// nothing that could pass for a button.
TEST_F(Strip, LabelsClearTheEdgeAndTheBadgeIsPlainText) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    start(AppHarness::realBundle());
    const rt::Rect edge = strip()->stageBounds();
    // An empty strip would pass the loop below without checking a single label.
    ASSERT_FALSE(items().empty());
    for (AppIcon* item : items()) {
        auto* label = item->child<rt::TextField>("txtLabel");
        ASSERT_NE(label, nullptr);
        // Stage y grows downward, so the label's bottom must lie at least 8 units above the
        // strip's.
        EXPECT_LE(label->stageBounds().y + label->stageBounds().h, edge.y + edge.h - 8);
    }
    rt::Node* badge = overlay(*app)->childByName("sprite211");
    ASSERT_NE(badge, nullptr);
    ASSERT_EQ(badge->numChildren(), 1);
    auto* words = dynamic_cast<rt::TextField*>(badge->childAt(0));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->text(), "Made for young readers");
    EXPECT_FALSE(words->style().multiline);
    // With multiline off, text wider than its box would not wrap, so its measured width has to
    // fit.
    EXPECT_LE(words->textWidth(), words->boxWidth());
}

}  // namespace
}  // namespace app::testing::credits
