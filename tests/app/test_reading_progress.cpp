// What the child did with the book, kept beside the bookmarks: counted exactly in a scripted
// session, kept in a store file of the format before it, never at a bookmark's cost.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/BookmarkStore.h"
#include "app/ReadingProgress.h"
#include "platform/common/SqliteStore.h"
#include "platform/common/SqliteStoreService.h"
#include "test_shell_support.h"
#include "test_sound_fixture.h"

namespace fs = std::filesystem;
using app::ReadingProgress;
using Counts = ReadingProgress::Counts;

namespace app::testing {
namespace {

constexpr const char* kDay = "2026-12-30";
constexpr const char* kStoreName = "tarsilo_ar_en";

std::string storeFile(const std::string& dir) { return dir + "/" + kStoreName + ".sqlite"; }

std::optional<Counts> progressOnDisk(const std::string& dir) {
    auto text = platform::SqliteStore::readFromDisk(storeFile(dir), ReadingProgress::kKey);
    return text ? ReadingProgress::decode(*text) : std::nullopt;
}

// Runs the SQL of a fixture into a new store file in `dir`.
void makeStore(const std::string& dir, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storeFile(dir).c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

std::string fixtureSql() {
    std::ifstream in(AppHarness::fixture("progress/store-today.sql"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> tables(const std::string& dir) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(storeFile(dir).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1,
                       &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return names;
}

TEST(ReadingProgressSession, CountsPagesTapsAndTimeOfAScriptedSessionExactly) {
    SoundReader app;
    app.session().progress.useCalendar([] { return std::string(kDay); });
    const double start = app.now();
    app.namedKey("left");  // the index to page 2
    ASSERT_EQ(app.con()->currentFrame(), 2);
    app.advance(10000);
    app.click("mcCon.mcPanel.btnCon1.btn2");
    app.advance(5000);
    app.click("mcCon.mcPanel.btnCon1.btn3");
    app.click("mcCon.mcPanel.btnCon1.btn3");
    // The loop is on: the segment repeats and lights its button again, which is no new item.
    ASSERT_TRUE(app.session().sound.looping);
    app.advance(20000);
    app.namedKey("left");
    ASSERT_EQ(app.con()->currentFrame(), 3);
    // The page turn wrote what page 2 added, and the page it turned to.
    auto turned = progressOnDisk(app.dataDir());
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pages, (std::set<int>{2, 3}));
    EXPECT_EQ(turned->heard.size(), 2u);
    app.advance(3000);
    app.click("mcCon.mcPanel.mcBtnCon.btn1");
    const double lastInput = app.now();
    app.advance(3 * 60 * 1000);  // idle: only two minutes of it are reading
    app.host().background();

    const Counts expected{
        {2, 3},
        {"2/mcPanel.btnCon1.btn2", "2/mcPanel.btnCon1.btn3", "3/mcPanel.mcBtnCon.btn1"},
        {},
        {{kDay, static_cast<long long>((lastInput + ReadingProgress::kIdleMs - start) / 1000)}}};
    EXPECT_EQ(app.session().progress.counts(), expected);
    EXPECT_EQ(progressOnDisk(app.dataDir()), expected);
    EXPECT_EQ(app.session().progress.secondsOn(kDay), 158);
}

TEST(ReadingProgressSession, TapsOnOnePageWriteAtMostOnceAMinute) {
    SoundReader app;
    app.namedKey("left");
    const double shown = app.now();
    app.advance(100);
    auto stored = [&app] {
        return platform::SqliteStore::readFromDisk(storeFile(app.dataDir()), ReadingProgress::kKey);
    };
    const auto before = stored();
    for (const char* button : {"btn1", "btn2", "btn3"}) {
        app.click(std::string("mcCon.mcPanel.btnCon1.") + button);
        app.advance(15000);
    }
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(app.session().progress.counts().heard.size(), 3u);
    // The first input a minute after the last write writes what waits.
    app.advance(shown + ReadingProgress::kSaveEveryMs - app.now());
    app.click("mcCon.mcPanel.btnCon1.btn2");
    auto written = progressOnDisk(app.dataDir());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->heard.size(), 3u);
    EXPECT_EQ(written->pages, (std::set<int>{2}));
}

// A store file as the app wrote it before it kept progress, opened by the primer's reader.
class ProgressStoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!AppHarness::realBundleBuilt()) GTEST_SKIP() << "the primer's bundle is not built";
        _dir = fs::temp_directory_path() /
               ("lectern-progress-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override {
        app.reset();
        fs::remove_all(_dir);
    }
    std::string dir() const { return _dir.string(); }
    AppHarness& start() {
        app.reset();
        app = std::make_unique<AppHarness>(AppHarness::realBundle(),
                                           [this](auto& c) { c.dataDir = dir(); });
        app->advance(kFrameMs + 420);
        return *app;
    }
    // A reading session: two lessons, a tap on the screen, then the background.
    void read(AppHarness& a) {
        openWiredReader(a);
        goToPage(a, 12);
        a.key('x');
        goToPage(a, 13);
        a.advance(1000);
        a.host().background();
    }
    std::optional<std::string> onDisk(const char* key) const {
        return platform::SqliteStore::readFromDisk(storeFile(dir()), key);
    }

    fs::path _dir;
    std::unique_ptr<AppHarness> app;
};

TEST_F(ProgressStoreFile, KeepsEveryBookmarkAndGainsTheProgressKey) {
    makeStore(dir(), fixtureSql());
    const auto marks = onDisk(BookmarkStore::kKey);
    ASSERT_TRUE(marks);
    AppHarness& a = start();
    read(a);
    a.takeLog();
    EXPECT_EQ(onDisk(BookmarkStore::kKey), marks);
    EXPECT_EQ(onDisk(BookmarkStore::kLastPageKey), "13");
    auto progress = progressOnDisk(dir());
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->pages, (std::set<int>{12, 13}));
    // No table of its own: a build that knows only `kv` opens the file as its own.
    EXPECT_EQ(tables(dir()), std::vector<std::string>{"kv"});
    app.reset();

    // The bookmark code as it was reads the new file's flags unchanged.
    platform::SqliteStoreService service(dir(), nullptr);
    platform::Services services;
    services.store = &service;
    BookmarkStore reader(services);
    EXPECT_FALSE(reader.setUpFlags(75, kStoreName));
    std::vector<int> flagged;
    for (int k = 1; k <= 75; ++k)
        if (reader.flag(k)) flagged.push_back(k);
    EXPECT_EQ(flagged, (std::vector<int>{3, 9, 40, 75}));
    EXPECT_EQ(reader.lastPage(75), 13);
}

TEST_F(ProgressStoreFile, ADamagedValueStartsAfreshWithOneLineAndCostsNoBookmark) {
    const char* damaged[] = {
        "{\"pages\":[2",                                                     // bad JSON
        "[2,3]",                                                             // not an object
        R"({"pages":"2","heard":[],"said":{},"days":{}})",                   // a wrong type
        R"({"pages":[2],"heard":[7],"said":{},"days":{}})",                  // an item not a text
        R"({"pages":[1e300],"heard":[],"said":{},"days":{}})",               // a huge page
        R"({"pages":[],"heard":[],"said":{"a":99999999999999},"days":{}})",  // a huge count
        R"({"pages":[],"heard":[],"said":{},"days":{"2026-12-30":-5}})",     // negative time
        R"({"pages":[],"heard":[],"said":{},"days":{"yesterday":5}})",       // not a date
        R"({"pages":[],"heard":[],"said":{}})",                              // a key missing
    };
    for (const char* value : damaged) {
        SCOPED_TRACE(value);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        makeStore(dir(), fixtureSql());
        {
            platform::SqliteStoreService writer(dir(), nullptr);
            auto s = writer.open(kStoreName);
            s->set(ReadingProgress::kKey, value);
            ASSERT_TRUE(s->flush());
        }
        const auto marks = onDisk(BookmarkStore::kKey);
        AppHarness& a = start();
        read(a);
        auto log = a.takeLog();
        EXPECT_EQ(std::count(log.begin(), log.end(),
                             "progress: the stored value is not progress; it starts afresh"),
                  1);
        EXPECT_EQ(onDisk(BookmarkStore::kKey), marks);
        auto progress = progressOnDisk(dir());
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->pages, (std::set<int>{12, 13}));
        EXPECT_TRUE(progress->said.empty());
    }
}

// Two copies of the app on one folder, each with its own connection to the store file.
TEST(ReadingProgressMerge, TwoCopiesKeepEachOthersProgressAndBookmarks) {
    const fs::path folder =
        fs::temp_directory_path() / ("lectern-progress-merge-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    struct Copy {
        explicit Copy(const fs::path& dir) : service(dir.string(), nullptr) {
            services.store = &service;
            session = std::make_unique<app::Session>(services);
            session->bookmarks.setUpFlags(75, kStoreName);
            session->progress.useCalendar([] { return std::string(kDay); });
        }
        platform::SqliteStoreService service;
        platform::Services services;
        std::unique_ptr<app::Session> session;
    };
    Copy one(folder), two(folder);
    ReadingProgress& a = one.session->progress;
    ReadingProgress& b = two.session->progress;
    a.input(0);
    a.pageShown(4, 0);
    a.heard("4/mcPanel.btn1");
    a.saidBack("4/mcPanel.btn1");
    b.input(0);
    b.pageShown(7, 0);
    b.heard("7/mcL1.btn2");
    b.saidBack("4/mcPanel.btn1");
    one.session->bookmarks.setFlag(4, true);
    ASSERT_TRUE(one.session->bookmarks.saveToDisk());
    ASSERT_TRUE(a.save(30000));
    ASSERT_TRUE(b.save(50000));
    two.session->bookmarks.setFlag(7, true);
    ASSERT_TRUE(two.session->bookmarks.saveToDisk());
    // A second write of one copy adds only what it read since.
    a.input(30000);
    ASSERT_TRUE(a.save(40000));

    const Counts both{
        {4, 7}, {"4/mcPanel.btn1", "7/mcL1.btn2"}, {{"4/mcPanel.btn1", 2}}, {{kDay, 30 + 10 + 50}}};
    EXPECT_EQ(progressOnDisk(folder.string()), both);
    EXPECT_EQ(b.counts().pages, (std::set<int>{4, 7}));
    auto marks =
        platform::SqliteStore::readFromDisk(storeFile(folder.string()), BookmarkStore::kKey);
    auto flags = marks ? BookmarkStore::decode(*marks) : std::nullopt;
    ASSERT_TRUE(flags);
    EXPECT_TRUE((*flags)[4]);
    EXPECT_TRUE((*flags)[7]);
    one.session.reset();
    two.session.reset();
    fs::remove_all(folder);
}

}  // namespace
}  // namespace app::testing
