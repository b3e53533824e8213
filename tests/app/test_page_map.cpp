// Lessons that move to other page numbers take the child's bookmarks and last page with them,
// once, at the first start of the new bundle; a store the map cannot be written to keeps the
// old pages on disk and gets the map at a later start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "platform/common/SqliteStore.h"
#include "platform/common/SqliteStoreService.h"
#include "runtime/BundleError.h"
#include "runtime/FolderSource.h"
#include "test_shell_support.h"
#include "test_store_faults.h"

namespace fs = std::filesystem;
using app::BookmarkStore;

namespace app::testing {
namespace {

// The fixture's map (pagemap.json): 5 -> 6 -> 7 -> 5 in a ring, 12 and 13 swapped; 3 and 20
// stay where they are.
const std::vector<int> kOldBookmarks = {3, 5, 7, 12, 20};
const std::vector<int> kNewBookmarks = {3, 5, 6, 13, 20};
constexpr int kPages = 20;

std::vector<bool> only(const std::vector<int>& pages) {
    std::vector<bool> flags(kPages + 1, false);
    for (int p : pages) flags[static_cast<size_t>(p)] = true;
    return flags;
}

class PageMapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("lectern-page-map-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        _app.reset();
        fs::remove_all(_dir);
    }
    // A store as today's build leaves it: flags by today's pages, the last page, no map.
    void writeTodaysStore(const std::vector<int>& bookmarks, int lastPage) {
        platform::SqliteStoreService writer(_dir.string(), nullptr);
        auto s = writer.open("tarsilo_ar_en");
        s->set(BookmarkStore::kKey, BookmarkStore::encode(only(bookmarks)));
        s->set(BookmarkStore::kLastPageKey, std::to_string(lastPage));
        ASSERT_TRUE(s->flush());
    }
    // A new process of the new bundle on the same data folder, its bookmarks set up.
    AppHarness& start(bool failWrites = false) {
        _app.reset();
        _app = std::make_unique<AppHarness>(AppHarness::fixture("pagemap"),
                                            [this, failWrites](platform::HeadlessConfig& c) {
                                                c.dataDir = _dir.string();
                                                c.storeFailWrites = failWrites;
                                            });
        _app->frames(1);
        return *_app;
    }
    std::optional<std::string> onDisk(const char* key) const {
        return platform::SqliteStore::readFromDisk((_dir / "tarsilo_ar_en.sqlite").string(), key);
    }
    std::vector<bool> flagsOnDisk() const {
        auto text = onDisk(BookmarkStore::kKey);
        auto flags = text ? BookmarkStore::decode(*text) : std::nullopt;
        return flags ? *flags : std::vector<bool>();
    }
    std::vector<bool> flagsInMemory() const {
        const std::vector<bool>* flags = _app->session().bookmarks.flags();
        return flags ? *flags : std::vector<bool>();
    }

    fs::path _dir;
    std::unique_ptr<AppHarness> _app;
};

TEST_F(PageMapTest, TodaysStoreFindsEachBookmarkAndTheLastPageOnItsLesson) {
    writeTodaysStore(kOldBookmarks, 6);
    AppHarness& app = start();
    EXPECT_EQ(flagsInMemory(), only(kNewBookmarks));
    EXPECT_EQ(flagsOnDisk(), only(kNewBookmarks));
    EXPECT_EQ(app.session().bookmarks.lastPage(kPages), 7);
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "7");
    EXPECT_EQ(onDisk(BookmarkStore::kPageMapKey), "\"moved-1\"");
}

TEST_F(PageMapTest, ALastPageThatStaysAndOneThatMovesEachLandOnTheirLesson) {
    for (auto [before, after] : std::vector<std::pair<int, int>>{{3, 3}, {7, 5}, {13, 12}}) {
        SCOPED_TRACE(before);
        _app.reset();
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        writeTodaysStore({}, before);
        EXPECT_EQ(start().session().bookmarks.lastPage(kPages), after);
    }
}

TEST_F(PageMapTest, ASecondStartMovesNothingAgain) {
    writeTodaysStore(kOldBookmarks, 6);
    start();
    start();
    EXPECT_EQ(flagsInMemory(), only(kNewBookmarks));
    EXPECT_EQ(flagsOnDisk(), only(kNewBookmarks));
    EXPECT_EQ(_app->session().bookmarks.lastPage(kPages), 7);
}

TEST_F(PageMapTest, AStoreNeverWrittenRecordsTheMapAndGainsNoBookmark) {
    start();
    EXPECT_EQ(flagsOnDisk(), only({}));
    EXPECT_EQ(onDisk(BookmarkStore::kPageMapKey), "\"moved-1\"");
    EXPECT_EQ(_app->session().bookmarks.lastPage(kPages), 0);
}

TEST_F(PageMapTest, ARefusedWriteLosesNothingAndTheMapIsAppliedAtTheNextStart) {
    writeTodaysStore(kOldBookmarks, 6);
    start(/*failWrites=*/true);
    // The session reads the lessons where they now stand; the disk keeps today's pages whole.
    EXPECT_EQ(flagsInMemory(), only(kNewBookmarks));
    EXPECT_EQ(_app->session().bookmarks.lastPage(kPages), 7);
    EXPECT_EQ(flagsOnDisk(), only(kOldBookmarks));
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "6");
    EXPECT_EQ(onDisk(BookmarkStore::kPageMapKey), std::nullopt);

    start();
    EXPECT_EQ(flagsOnDisk(), only(kNewBookmarks));
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "7");
    EXPECT_EQ(onDisk(BookmarkStore::kPageMapKey), "\"moved-1\"");
}

TEST_F(PageMapTest, AWriteRefusedThenAllowedInOneSessionCarriesTheWholeMap) {
    writeTodaysStore(kOldBookmarks, 6);
    start(/*failWrites=*/true);
    _app->host().store().setFailWrites(false);
    ASSERT_TRUE(_app->session().bookmarks.saveToDisk());
    EXPECT_EQ(flagsOnDisk(), only(kNewBookmarks));
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "7");
    EXPECT_EQ(onDisk(BookmarkStore::kPageMapKey), "\"moved-1\"");
    start();
    EXPECT_EQ(flagsOnDisk(), only(kNewBookmarks));
}

// The primer's own map: "Fathatan at the end" came forward from 27 to 25, beside the other
// fathatan pages, the two kasratan pages each went one later; "Fatha and alif" came forward from
// 48 to 44, before the long-vowel game (45 to 47); the page on 41 was rewritten as "Kasra and
// yā", now 45.
TEST_F(PageMapTest, OnThePrimerEachMovedLessonKeepsItsBookmarkWhereItNowStands) {
    if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
    {
        platform::SqliteStoreService writer(_dir.string(), nullptr);
        auto s = writer.open("tarsilo_ar_en");
        std::vector<bool> flags(76, false);
        for (int p : {24, 25, 27, 28, 41, 45, 48, 49}) flags[static_cast<size_t>(p)] = true;
        s->set(BookmarkStore::kKey, BookmarkStore::encode(flags));
        s->set(BookmarkStore::kLastPageKey, "26");
        ASSERT_TRUE(s->flush());
    }
    _app = std::make_unique<AppHarness>(AppHarness::realBundle(),
                                        [this](auto& c) { c.dataDir = _dir.string(); });
    BookmarkStore& store = _app->session().bookmarks;
    ASSERT_TRUE(store.openStore("tarsilo_ar_en"));
    EXPECT_EQ(store.lastPage(75), 27);
    auto flags = BookmarkStore::decode(onDisk(BookmarkStore::kKey).value_or("")).value();
    std::vector<int> marked;
    for (size_t k = 0; k < flags.size(); ++k)
        if (flags[k]) marked.push_back(static_cast<int>(k));
    EXPECT_EQ(marked, (std::vector<int>{24, 25, 26, 28, 44, 45, 47, 49}));
}

// A file that cannot be read at start (a file-size limit of one page stands in for a full disk)
// is moved when it is read back at the first save, under this run's changes, which are already
// on the new pages.
TEST_F(PageMapTest, AStoreUnreadableAtStartIsMovedWhenItIsReadBack) {
    writeTodaysStore(kOldBookmarks, 6);
    platform::SqliteStoreService service(_dir.string(), nullptr);
    service.setBusyTimeout(50);
    platform::Services services;
    services.store = &service;
    {
        app::Session session(services);
        std::string fault;
        session.bookmarks.usePageMap(BookmarkStore::decodePageMap(
            R"({"id":"moved-1","moves":[[5,6],[6,7],[7,5],[12,13],[13,12]]})", fault));
        FileSizeLimit diskFull;
        session.bookmarks.setUpFlags(kPages, "tarsilo_ar_en");
        session.bookmarks.setFlag(9, true);
        diskFull.lift();
        ASSERT_TRUE(session.bookmarks.saveToDisk());
    }
    std::vector<int> expected = kNewBookmarks;
    expected.push_back(9);
    EXPECT_EQ(flagsOnDisk(), only(expected));
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "7");
    EXPECT_EQ(onDisk(BookmarkStore::kPageMapKey), "\"moved-1\"");
}

TEST(PageMapDecode, MapsThatWouldLoseABookmarkAreRefused) {
    struct Case {
        const char* json;
        const char* fault;
    };
    for (const Case& c : std::vector<Case>{
             {R"({"id":"a","moves":[[1,2],[2,1],[1,3]]})", "page 1 moves twice"},
             {R"({"id":"a","moves":[[4,5]]})", "page 5 is a move's target but stays where it is"},
             {R"({"id":"a","moves":[[4,5],[5,5],[6,4]]})", "two pages move onto one"},
             {R"({"id":"a","moves":[[4,0]]})", "a move is not two page numbers"},
             {R"({"moves":[]})", "'id' is not a text"},
             {R"({"id":"a"})", "'moves' is not a list"},
             {R"([1])", "not a JSON object"},
         }) {
        SCOPED_TRACE(c.json);
        std::string fault;
        EXPECT_FALSE(BookmarkStore::decodePageMap(c.json, fault));
        EXPECT_EQ(fault, c.fault);
    }
    std::string fault;
    auto map = BookmarkStore::decodePageMap(R"({"id":"a","moves":[[4,5],[5,4]]})", fault);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->at(4), 5);
    EXPECT_EQ(map->at(5), 4);
    EXPECT_EQ(map->at(6), 6);
}

TEST(PageMapDecode, AMalformedMapInTheBundleStopsTheStartWithOneLine) {
    fs::path dir =
        fs::temp_directory_path() / ("lectern-page-map-bad-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    { std::ofstream(dir / BookmarkStore::kPageMapFile) << R"({"id":"a","moves":[[4,5]]})"; }
    rt::FolderSource bundle(dir.string());
    try {
        BookmarkStore::pageMapOf(bundle);
        ADD_FAILURE() << "the map was taken";
    } catch (const rt::BundleError& e) {
        EXPECT_NE(std::string(e.what()).find("pagemap.json: page 5 is a move's target"),
                  std::string::npos)
            << e.what();
    }
    fs::remove_all(dir);
    EXPECT_FALSE(BookmarkStore::pageMapOf(rt::FolderSource(dir.string())));
}

}  // namespace
}  // namespace app::testing
