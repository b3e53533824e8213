#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "platform/Services.h"
#include "platform/common/SqliteStore.h"
#include "platform/common/SqliteStoreService.h"
#include "test_store_faults.h"

namespace fs = std::filesystem;
using app::BookmarkStore;

namespace {

// Counts the disk writes the flags cause.
class CountingStore : public platform::LocalStore {
  public:
    explicit CountingStore(std::shared_ptr<platform::LocalStore> inner)
        : _inner(std::move(inner)) {}
    std::optional<std::string> get(const std::string& key) override { return _inner->get(key); }
    void set(const std::string& key, const std::string& json) override { _inner->set(key, json); }
    bool flush() override {
        ++flushes;
        return _inner->flush();
    }
    bool hasRead() const override { return _inner->hasRead(); }
    Stored readStored(const std::string& key) override { return _inner->readStored(key); }
    int flushes = 0;

  private:
    std::shared_ptr<platform::LocalStore> _inner;
};

class CountingService : public platform::StoreService {
  public:
    CountingService(const std::string& dir, platform::Log* log) : real(dir, log) {}
    std::shared_ptr<platform::LocalStore> open(const std::string& name) override {
        if (!store) store = std::make_shared<CountingStore>(real.open(name));
        return store;
    }
    std::string dataDir() const override { return real.dataDir(); }
    platform::SqliteStoreService real;
    std::shared_ptr<CountingStore> store;
};

struct Lines : platform::Log {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};

class BookmarkStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("lectern-bookmarks-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        restart();
    }
    void TearDown() override {
        _session.reset();
        fs::remove_all(_dir);
    }
    // A new process on the same data folder: a session and a store service of its own.
    void restart() {
        _session.reset();  // its store before the service that made it
        _service = std::make_unique<CountingService>(_dir.string(), &_log);
        platform::Services s;
        s.store = _service.get();
        s.log = &_log;
        _session = std::make_unique<app::Session>(s);
    }
    BookmarkStore& bookmarks() { return _session->bookmarks; }
    const std::vector<bool>& flags() const { return *_session->bookmarks.flags(); }
    std::string file() const { return (_dir / "tarsilo_ar_en.sqlite").string(); }
    std::optional<std::vector<bool>> onDisk() const {
        auto text = platform::SqliteStore::readFromDisk(file(), BookmarkStore::kKey);
        return text ? BookmarkStore::decode(*text) : std::nullopt;
    }
    void store(const std::string& json) {
        platform::SqliteStoreService writer(_dir.string(), nullptr);
        auto s = writer.open("tarsilo_ar_en");
        s->set(BookmarkStore::kKey, json);
        ASSERT_TRUE(s->flush());
    }
    int flushes() const { return _service->store ? _service->store->flushes : 0; }

    fs::path _dir;
    Lines _log;
    std::unique_ptr<CountingService> _service;
    std::unique_ptr<app::Session> _session;
};

TEST_F(BookmarkStoreTest, FirstLaunchStoresOneFalseFlagPerPageAndEntryZero) {
    EXPECT_TRUE(bookmarks().setUpFlags(75, "tarsilo_ar_en"));
    EXPECT_EQ(flushes(), 1);
    EXPECT_EQ(onDisk(), std::vector<bool>(76, false));
    ASSERT_TRUE(_session->bookmarks.flags());
    EXPECT_EQ(flags().size(), 76u);
}

// Existing flags keep their pages: the list only grows or shrinks at its end, and is saved only
// when its length changed.
TEST_F(BookmarkStoreTest, StoredListIsMatchedToThePageCountAtItsEnd) {
    struct Case {
        const char* what;
        std::string stored;
        int pages;
        std::vector<bool> expected;
        int saves;
    };
    std::vector<Case> cases = {
        {"shorter", "[false,true,false,true]", 5, {false, true, false, true, false, false}, 1},
        {"longer", "[false,true,false,true,true,true]", 3, {false, true, false, true}, 1},
        {"equal", "[false,false,true,true]", 3, {false, false, true, true}, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.stored);
        restart();
        EXPECT_EQ(bookmarks().setUpFlags(c.pages, "tarsilo_ar_en"), c.saves > 0);
        EXPECT_EQ(flags(), c.expected);
        EXPECT_EQ(flushes(), c.saves);
        EXPECT_EQ(onDisk(), c.expected);
    }
}

TEST_F(BookmarkStoreTest, ValueThatIsNotAListOfBooleansCountsAsAbsent) {
    for (const char* bad : {R"({"1":true})", "[true,1]", "[true,null]", "true", "[tru", "\"x\""}) {
        SCOPED_TRACE(bad);
        store(bad);
        restart();
        _log.lines.clear();
        EXPECT_TRUE(bookmarks().setUpFlags(3, "tarsilo_ar_en"));
        EXPECT_EQ(flags(), std::vector<bool>(4, false));
        EXPECT_EQ(onDisk(), std::vector<bool>(4, false));
        EXPECT_EQ(_log.lines.size(), 1u);
    }
}

TEST_F(BookmarkStoreTest, LastPageBookmarkSurvivesARestartAndARepeatedSetUp) {
    bookmarks().setUpFlags(75, "tarsilo_ar_en");
    bookmarks().setFlag(75, true);
    bookmarks().saveToDisk();

    // The reader screen entered again in the same run: same list, nothing written.
    int before = flushes();
    EXPECT_FALSE(bookmarks().setUpFlags(75, "tarsilo_ar_en"));
    EXPECT_EQ(flushes(), before);
    EXPECT_TRUE(bookmarks().flag(75));

    restart();
    EXPECT_FALSE(bookmarks().setUpFlags(75, "tarsilo_ar_en"));
    EXPECT_TRUE(bookmarks().flag(75));
    EXPECT_FALSE(bookmarks().flag(74));
}

TEST_F(BookmarkStoreTest, FailedWriteKeepsTheChangeAndTheNextSaveWritesEverything) {
    bookmarks().setUpFlags(4, "tarsilo_ar_en");
    _service->real.setFailWrites(true);
    bookmarks().setFlag(2, true);
    EXPECT_FALSE(bookmarks().saveToDisk());
    EXPECT_TRUE(bookmarks().flag(2));
    EXPECT_EQ(onDisk(), std::vector<bool>(5, false));

    _service->real.setFailWrites(false);
    bookmarks().setFlag(4, true);
    EXPECT_TRUE(bookmarks().saveToDisk());
    EXPECT_EQ(onDisk(), (std::vector<bool>{false, false, true, false, true}));
}

// A store file that exists but cannot be read at start (held locked by another program beyond
// the wait, or a disk too full to open it) is neither read nor written then; the first save once
// it can be read takes in the stored bookmarks and lays this run's changes over them.
TEST_F(BookmarkStoreTest, AStoreUnreadableAtStartIsMergedNeverOverwritten) {
    struct Case {
        const char* what;
        // Makes the file unreadable; the function returned makes it readable again.
        std::function<std::function<void()>(const std::string& file)> block;
        // The file can still be read without writing, so its list shows from the start.
        bool shownAtStart;
    };
    const Case cases[] = {
        {"locked beyond the busy timeout",
         [](const std::string& file) -> std::function<void()> {
             // Another program: a child process holds the file in exclusive locking mode until
             // it is told to let go (locks are shared between connections of one process).
             int ready[2], done[2];
             if (::pipe(ready) != 0 || ::pipe(done) != 0) return [] {};
             pid_t child = ::fork();
             if (child == 0) {
                 sqlite3* holder = nullptr;
                 sqlite3_open(file.c_str(), &holder);
                 sqlite3_exec(holder,
                              "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                              "SELECT count(*) FROM kv;",
                              nullptr, nullptr, nullptr);
                 char byte = 1;
                 if (::write(ready[1], &byte, 1) != 1 || ::read(done[0], &byte, 1) < 0) ::_exit(1);
                 ::_exit(0);
             }
             char byte = 0;
             if (::read(ready[0], &byte, 1) != 1) ADD_FAILURE() << "the lock holder did not start";
             return [=] {
                 char go = 1;
                 if (::write(done[1], &go, 1) != 1) ADD_FAILURE() << "cannot release the lock";
                 int status = 0;
                 ::waitpid(child, &status, 0);
                 for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
             };
         },
         false},
        {"a full disk",
         [](const std::string&) -> std::function<void()> {
             auto limit = std::make_shared<app::testing::FileSizeLimit>();
             return [limit] { limit->lift(); };
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        std::vector<bool> stored(11, false);
        stored[3] = stored[7] = true;
        store(BookmarkStore::encode(stored));

        restart();
        _service->real.setBusyTimeout(50);
        std::function<void()> release = c.block(file());
        _log.lines.clear();
        EXPECT_FALSE(bookmarks().setUpFlags(10, "tarsilo_ar_en"));
        EXPECT_EQ(flags(), c.shownAtStart ? stored : std::vector<bool>(11, false));
        bookmarks().setFlag(4, true);
        EXPECT_FALSE(bookmarks().saveToDisk());  // still unreadable: nothing written
        release();
        EXPECT_EQ(onDisk(), stored);

        // Page 9 bookmarked and taken back in this run: the stored list decides it.
        bookmarks().setFlag(9, true);
        bookmarks().setFlag(9, false);
        EXPECT_TRUE(bookmarks().saveToDisk());
        std::vector<bool> merged = stored;
        merged[4] = true;
        EXPECT_EQ(onDisk(), merged);
        EXPECT_EQ(flags(), merged);
        EXPECT_FALSE(_log.lines.empty());

        // From now on the list is the stored one: a removal is a removal.
        bookmarks().setFlag(3, false);
        EXPECT_TRUE(bookmarks().saveToDisk());
        merged[3] = false;
        EXPECT_EQ(onDisk(), merged);
    }
}

TEST_F(BookmarkStoreTest, PagesOutsideTheListReadFalseAndAreNotWritten) {
    EXPECT_FALSE(bookmarks().flag(1));  // before set-up
    bookmarks().setUpFlags(3, "tarsilo_ar_en");
    for (int page : {-1, 4, 1000}) {
        bookmarks().setFlag(page, true);
        EXPECT_FALSE(bookmarks().flag(page));
    }
    EXPECT_EQ(flags().size(), 4u);
}

}  // namespace
