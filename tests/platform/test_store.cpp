#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/common/SqliteStore.h"
#include "platform/common/SqliteStoreService.h"

namespace fs = std::filesystem;
using platform::SqliteStore;
using platform::SqliteStoreService;

namespace {

struct Lines : platform::Log {
    std::vector<std::string> lines;
    void line(const std::string& text) override { lines.push_back(text); }
};

class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("lectern-store-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    std::string dir() const { return _dir.string(); }
    std::string file(const std::string& name = "shelf") const {
        return (_dir / (name + ".sqlite")).string();
    }
    // Every file of the folder except the store's own, e.g. the ones set aside.
    std::vector<fs::path> others(const std::string& name = "shelf") const {
        std::vector<fs::path> out;
        for (auto& e : fs::directory_iterator(_dir)) {
            std::string n = e.path().filename().string();
            if (n.rfind(name + ".sqlite", 0) == 0 && n.find(".corrupt-") == std::string::npos)
                continue;
            out.push_back(e.path());
        }
        return out;
    }
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static void sql(const std::string& path, const char* statements) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // An empty folder and log, for the next case of a table.
    void startOver() {
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _log.lines.clear();
    }
    // The store file holding `flags` as the bookmarks, written and closed.
    void storeFlags(const char* flags) {
        SqliteStoreService service(dir(), &_log);
        auto store = service.open("shelf");
        store->set("arrBookMe", flags);
        ASSERT_TRUE(store->flush());
    }

    fs::path _dir;
    Lines _log;
};

TEST_F(StoreTest, FlushedValuesAreOnDiskAndSurviveANewService) {
    {
        SqliteStoreService service(dir(), &_log);
        auto store = service.open("shelf");
        EXPECT_EQ(store, service.open("shelf"));
        store->set("arrBookMe", "[false,true]");
        EXPECT_FALSE(SqliteStore::readFromDisk(file(), "arrBookMe"));
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(SqliteStore::readFromDisk(file(), "arrBookMe"), "[false,true]");
        store->set("arrBookMe", "[true]");
        ASSERT_TRUE(store->flush());
    }
    SqliteStoreService again(dir(), &_log);
    EXPECT_EQ(again.open("shelf")->get("arrBookMe"), "[true]");
    EXPECT_FALSE(again.open("other")->get("arrBookMe"));
    EXPECT_TRUE(_log.lines.empty());
}

// Files that are not a store of ours are kept, byte for byte, under a new name; the store starts
// empty and writes a fresh file.
TEST_F(StoreTest, UnusableFileIsSetAsideNotOverwritten) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    std::vector<Case> cases = {
        {"not a database", [](const std::string& f) { write(f, std::string(5000, 'x')); }},
        {"another schema",
         [](const std::string& f) {
             sql(f, "CREATE TABLE kv(a INTEGER); INSERT INTO kv VALUES(1);");
         }},
        {"another program's database",
         [](const std::string& f) {
             sql(f, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('mine');");
         }},
        {"our table beside another",
         [](const std::string& f) {
             sql(f,
                 "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT); CREATE TABLE extra(x);"
                 "INSERT INTO kv VALUES('arrBookMe', '[true]');");
         }},
        {"a damaged page",
         [](const std::string& f) {
             sql(f,
                 "PRAGMA page_size=1024; CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<200) "
                 "INSERT INTO kv SELECT 'k'||i, hex(randomblob(40)) FROM n;");
             std::string bytes = slurp(f);
             for (size_t i = 2048; i < 6144; ++i) bytes[i] = '\x5a';
             write(f, bytes);
         }},
        {"a record claiming gigabytes, which SQLite cannot find the memory for",
         [](const std::string& f) {
             sql(f,
                 "PRAGMA page_size=512; CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT);"
                 "INSERT INTO kv VALUES('arrBookMe', '[true]');");
             // The schema's index entry: its payload size (then its row id and record header)
             // made a number of five bytes.
             std::string bytes = slurp(f);
             size_t entry = bytes.find("indexsqlite_autoindex_kv_1");
             ASSERT_NE(entry, std::string::npos);
             bytes.replace(entry - 8, 7, "\xff\xff\xff\xff\x56\x11\x56");
             write(f, bytes);
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             EXPECT_EQ(sqlite3_exec(db, "PRAGMA quick_check", nullptr, nullptr, nullptr),
                       SQLITE_NOMEM);
             sqlite3_close(db);
             fs::remove(f + "-wal");
             fs::remove(f + "-shm");
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _log.lines.clear();
        c.make(file());
        std::string before = slurp(file());

        SqliteStoreService service(dir(), &_log);
        auto store = service.open("shelf");
        EXPECT_FALSE(store->get("arrBookMe"));
        auto aside = others();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(slurp(aside[0]) == before) << "the file set aside differs from the original";
        ASSERT_EQ(_log.lines.size(), 1u);
        EXPECT_NE(_log.lines[0].find("set aside"), std::string::npos) << _log.lines[0];

        store->set("arrBookMe", "[true]");
        EXPECT_TRUE(store->flush());
        EXPECT_EQ(SqliteStore::readFromDisk(file(), "arrBookMe"), "[true]");
        EXPECT_TRUE(slurp(aside[0]) == before) << "the file set aside differs from the original";
    }
}

// The first answer line of a check pragma on a file.
std::string verdict(const std::string& file, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
    std::string answer = sqlite3_step(st) == SQLITE_ROW
                             ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                             : "no answer";
    sqlite3_finalize(st);
    sqlite3_close(db);
    return answer;
}

// A file whose key index disagrees with its table passes the quick check at start. Where the
// index names a row the table lacks, every write fails as malformed; where the table's row holds
// another key than the index, a write goes through the index into that row and its value is
// never read back. Either way the first write sets the file aside and the values in memory go to
// a fresh file, so saving goes on and what is saved is read again.
TEST_F(StoreTest, AFileWhoseIndexAndTableDisagreeIsSetAsideAtTheFirstWrite) {
    struct Case {
        const char* what;
        bool tableRow;            // the damage is in the table's row, else in the index entry
        const char* readAtStart;  // the flags as the table still gives them
    };
    for (const Case& c : {Case{"the index entry names row 0", false, "[false,true]"},
                          Case{"the table row's key is another", true, nullptr}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        _log.lines.clear();
        {
            SqliteStoreService service(dir(), &_log);
            auto store = service.open("shelf");
            store->set("arrBookMe", "[false,true]");
            ASSERT_TRUE(store->flush());
        }
        // The key appears twice: in the table's row, followed by its value, and in the index,
        // whose record header holds the row id (serial type 9: the value 1; type 8 makes it
        // row 0, which the table does not have).
        std::string bytes = slurp(file());
        size_t row = bytes.find("arrBookMe[");
        size_t index = bytes.find("arrBookMe");
        if (index == row) index = bytes.find("arrBookMe", row + 1);
        ASSERT_NE(row, std::string::npos);
        ASSERT_NE(index, std::string::npos);
        if (c.tableRow) {
            bytes[row + 4] = 't';
        } else {
            ASSERT_EQ(bytes[index - 1], '\x09');
            bytes[index - 1] = '\x08';
        }
        write(file(), bytes);
        ASSERT_EQ(verdict(file(), "PRAGMA quick_check"), "ok");
        ASSERT_NE(verdict(file(), "PRAGMA integrity_check"), "ok");

        {
            SqliteStoreService service(dir(), &_log);
            auto store = service.open("shelf");
            EXPECT_EQ(store->get("arrBookMe"),
                      c.readAtStart ? std::optional<std::string>(c.readAtStart) : std::nullopt);
            EXPECT_TRUE(others().empty());
            EXPECT_TRUE(slurp(file()) == bytes) << "the damaged file was written at start";
            store->set("arrBookMe", "[true,true]");
            EXPECT_TRUE(store->flush());
            auto aside = others();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(slurp(aside[0]) == bytes)
                << "the file set aside differs from the damaged one";
            EXPECT_EQ(SqliteStore::readFromDisk(file(), "arrBookMe"), "[true,true]");
            ASSERT_EQ(_log.lines.size(), 1u);
            EXPECT_NE(_log.lines[0].find("set aside"), std::string::npos) << _log.lines[0];
            store->set("arrBookMe", "[false,false]");
            EXPECT_TRUE(store->flush());
        }
        SqliteStoreService again(dir(), &_log);
        EXPECT_EQ(again.open("shelf")->get("arrBookMe"), "[false,false]");
    }
}

// A header that names a newer writer (write version above 2) makes SQLite open the file for
// reading only. Its values are read; the first save sets it aside unchanged and goes to a fresh
// file, so saving does not fail for ever.
TEST_F(StoreTest, AFileInANewerWriteFormatIsReadThenSetAsideAtTheFirstWrite) {
    // The lowest newer version, and one far above it.
    for (const char version : {'\x03', '\x7e'}) {
        SCOPED_TRACE(static_cast<int>(version));
        startOver();
        ASSERT_NO_FATAL_FAILURE(storeFlags("[false,true]"));
        sql(file(), "PRAGMA journal_mode=DELETE;");
        std::string bytes = slurp(file());
        ASSERT_GT(bytes.size(), 100u);
        bytes[18] = version;
        write(file(), bytes);
        {
            SqliteStoreService service(dir(), &_log);
            auto store = service.open("shelf");
            EXPECT_TRUE(store->hasRead());
            EXPECT_EQ(store->get("arrBookMe"), "[false,true]");
            EXPECT_TRUE(others().empty());
            store->set("arrBookMe", "[true,true]");
            EXPECT_TRUE(store->flush());
            auto aside = others();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(slurp(aside[0]) == bytes) << "the file set aside differs from the original";
            ASSERT_EQ(_log.lines.size(), 1u);
            EXPECT_NE(_log.lines[0].find("newer format"), std::string::npos) << _log.lines[0];
        }
        SqliteStoreService again(dir(), &_log);
        EXPECT_EQ(again.open("shelf")->get("arrBookMe"), "[true,true]");
    }
}

// Every primary result code, with what it says about the file: a file that cannot serve is set
// aside, one out of reach stays where it is.
TEST(StoreResultCodes, EachCodeSaysWhetherTheFileCanServe) {
    using Load = SqliteStore::Load;
    struct Row {
        int code;
        Load load;
    };
    const Row rows[] = {
        {SQLITE_ERROR, Load::Unusable},      {SQLITE_INTERNAL, Load::Transient},
        {SQLITE_PERM, Load::Transient},      {SQLITE_ABORT, Load::Transient},
        {SQLITE_BUSY, Load::Transient},      {SQLITE_LOCKED, Load::Transient},
        {SQLITE_NOMEM, Load::Memory},        {SQLITE_READONLY, Load::Transient},
        {SQLITE_INTERRUPT, Load::Transient}, {SQLITE_IOERR, Load::Transient},
        {SQLITE_CORRUPT, Load::Unusable},    {SQLITE_NOTFOUND, Load::Transient},
        {SQLITE_FULL, Load::Transient},      {SQLITE_CANTOPEN, Load::Transient},
        {SQLITE_PROTOCOL, Load::Transient},  {SQLITE_EMPTY, Load::Transient},
        {SQLITE_SCHEMA, Load::Unusable},     {SQLITE_TOOBIG, Load::Unusable},
        {SQLITE_CONSTRAINT, Load::Unusable}, {SQLITE_MISMATCH, Load::Unusable},
        {SQLITE_MISUSE, Load::Transient},    {SQLITE_NOLFS, Load::Transient},
        {SQLITE_AUTH, Load::Transient},      {SQLITE_FORMAT, Load::Unusable},
        {SQLITE_RANGE, Load::Unusable},      {SQLITE_NOTADB, Load::Unusable},
        {SQLITE_NOTICE, Load::Transient},    {SQLITE_WARNING, Load::Transient},
    };
    // Every code from SQLITE_ERROR to SQLITE_WARNING has its row.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(SQLITE_WARNING));
    for (const Row& row : rows) {
        SCOPED_TRACE(sqlite3_errstr(row.code));
        EXPECT_EQ(SqliteStore::judge(row.code), row.load);
    }
    // An extended code means what its primary code means.
    EXPECT_EQ(SqliteStore::judge(SQLITE_CORRUPT_INDEX), Load::Unusable);
    EXPECT_EQ(SqliteStore::judge(SQLITE_IOERR_SHORT_READ), Load::Transient);
    EXPECT_EQ(SqliteStore::judge(SQLITE_BUSY_SNAPSHOT), Load::Transient);
    EXPECT_EQ(SqliteStore::judge(SQLITE_CONSTRAINT_PRIMARYKEY), Load::Unusable);
}

TEST_F(StoreTest, FileThatCannotBeReachedIsLeftAlone) {
    // A folder where the file should be: it cannot be opened, and nothing says it holds junk.
    fs::create_directories(file());
    SqliteStoreService service(dir(), &_log);
    auto store = service.open("shelf");
    store->set("k", "1");
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->get("k"), "1");
    EXPECT_TRUE(fs::is_directory(file()));
    EXPECT_TRUE(others().empty());
}

// A disk that is full or a folder that is read-only lets the file be read but not its log's
// files be made. Its values still show, a change waits in memory, and the first write that
// succeeds merges it with the file's instead of putting fewer in their place.
TEST_F(StoreTest, AFileThatCannotBeWrittenIsReadAndItsChangesWaitForAWrite) {
    struct Case {
        const char* what;
        const char* suffix;
        std::function<void(const fs::path&)> block;
    };
    const Case cases[] = {
        {"no log can be made", "-wal", [](const fs::path& p) { fs::create_directories(p); }},
        {"no log index can be made", "-shm",
         [](const fs::path& p) { fs::create_symlink("/nonexistent/shm", p); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        startOver();
        {
            SqliteStoreService service(dir(), &_log);
            auto store = service.open("shelf");
            store->set("arrBookMe", "[false,false,false,true]");
            store->set("lastPage", "3");
            ASSERT_TRUE(store->flush());
        }
        const fs::path blocker = file() + k.suffix;
        k.block(blocker);
        SqliteStoreService service(dir(), &_log);
        auto store = service.open("shelf");
        EXPECT_TRUE(store->hasRead());
        EXPECT_EQ(store->get("arrBookMe"), "[false,false,false,true]");
        EXPECT_EQ(store->readStored("lastPage").value, "3");
        EXPECT_TRUE(store->readStored("lastPage").read);
        // Another copy adds page 1 in its list while this one cannot write.
        store->setMerged("arrBookMe", [](const std::optional<std::string>& stored) {
            std::string list = stored.value_or("[false,false,false,false]");
            return list.replace(7, 5, "true");
        });
        store->set("lastPage", "2");
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(store->get("arrBookMe"), "[false,true,false,true]");
        fs::remove_all(blocker);
        sql(file(), "UPDATE kv SET value = '[false,false,true,true]' WHERE key = 'arrBookMe'");
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(SqliteStore::readFromDisk(file(), "arrBookMe"), "[false,true,true,true]");
        EXPECT_EQ(SqliteStore::readFromDisk(file(), "lastPage"), "2");
        EXPECT_TRUE(others().empty());
    }
}

// A data folder deleted during a run is made again by the next save, which writes every value,
// not only the last change, to the file that takes the old one's place.
TEST_F(StoreTest, ADeletedDataFolderIsMadeAgainWithEveryValue) {
    const fs::path data = _dir / "data";
    SqliteStoreService service(data.string(), &_log);
    auto store = service.open("shelf");
    const std::string path = service.fileFor("shelf");
    store->set("arrBookMe", "[false,true]");
    store->set("lastPage", "1");
    ASSERT_TRUE(store->flush());
    fs::remove_all(data);
    store->set("lastPage", "2");
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(SqliteStore::readFromDisk(path, "arrBookMe"), "[false,true]");
    EXPECT_EQ(SqliteStore::readFromDisk(path, "lastPage"), "2");
}

// Whatever else stands at the store's name is no store and no one's to move: each write fails
// at once with a line in the log, and the thing is left as it was.
TEST_F(StoreTest, ANameThatIsNoFileFailsEveryWriteAtOnceAndSaysSo) {
    struct Case {
        const char* what;
        std::function<void(const std::string& f)> make;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); }},
        {"a link to an endless device",
         [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
        {"a dangling link", [&](const std::string& f) { fs::create_symlink(_dir / "nowhere", f); }},
        {"a looping link", [](const std::string& f) { fs::create_symlink(f, f); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        startOver();
        k.make(file());
        const auto started = std::chrono::steady_clock::now();
        SqliteStoreService service(dir(), &_log);
        auto store = service.open("shelf");
        EXPECT_FALSE(store->hasRead());
        store->set("k", "1");
        EXPECT_FALSE(store->flush());
        EXPECT_FALSE(store->readStored("k").read);
        EXPECT_FALSE(SqliteStore::readFromDisk(file(), "k"));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(store->get("k"), "1");
        ASSERT_FALSE(_log.lines.empty());
        EXPECT_NE(_log.lines.back().find("cannot open"), std::string::npos) << _log.lines.back();
        EXPECT_TRUE(others().empty());
        EXPECT_FALSE(fs::exists(_dir / "nowhere"));
    }
}

TEST_F(StoreTest, FailingWritesKeepValuesAndTheNextFlushWritesThemAll) {
    SqliteStoreService service(dir(), &_log);
    auto store = service.open("shelf");
    store->set("a", "1");
    ASSERT_TRUE(store->flush());
    service.setFailWrites(true);
    store->set("a", "2");
    store->set("b", "3");
    EXPECT_FALSE(store->flush());
    EXPECT_EQ(store->get("a"), "2");
    EXPECT_EQ(SqliteStore::readFromDisk(file(), "a"), "1");
    EXPECT_FALSE(SqliteStore::readFromDisk(file(), "b"));
    service.setFailWrites(false);
    ASSERT_TRUE(store->flush());
    EXPECT_EQ(SqliteStore::readFromDisk(file(), "a"), "2");
    EXPECT_EQ(SqliteStore::readFromDisk(file(), "b"), "3");
}

TEST_F(StoreTest, NamesThatAreNotPlainFileNamesStayInMemory) {
    fs::create_directories(_dir / "inner");
    SqliteStoreService service((_dir / "inner").string(), &_log);
    for (const char* name : {"../escape", "a/b", ".hidden", "", "x\\y"}) {
        SCOPED_TRACE(name);
        auto store = service.open(name);
        store->set("k", "1");
        EXPECT_FALSE(store->flush());
        EXPECT_EQ(store->get("k"), "1");
    }
    EXPECT_TRUE(fs::is_empty(_dir / "inner"));
    EXPECT_FALSE(fs::exists(_dir / "escape.sqlite"));
}

// Another program that opens the store, takes its write lock and goes must not take the app's
// log with it: SQLite's locks are the process's own, so a file of the store opened and closed
// outside SQLite would drop them, and the other program, seeing itself as the last user, would
// delete the log the app goes on writing to. Whatever the app saves afterwards survives a kill.
TEST_F(StoreTest, AnotherProgramComingAndGoingLeavesTheLogAndEverySaveAfterIt) {
    int toApp[2], fromApp[2];
    ASSERT_EQ(::pipe(toApp), 0);
    ASSERT_EQ(::pipe(fromApp), 0);
    const std::string path = file();
    {
        SqliteStore first("shelf", path, nullptr, nullptr);
        first.set("k", "\"before\"");
        ASSERT_TRUE(first.flush());
    }
    pid_t app = ::fork();
    ASSERT_GE(app, 0);
    if (app == 0) {
        SqliteStore store("shelf", path, nullptr, nullptr);
        char byte = 1;
        if (::write(fromApp[1], &byte, 1) != 1 || ::read(toApp[0], &byte, 1) != 1) ::_exit(2);
        store.set("k", "\"after\"");
        byte = store.flush() ? 1 : 0;
        if (::write(fromApp[1], &byte, 1) != 1) ::_exit(2);
        ::pause();  // killed here, as a phone ends an app in the background
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(fromApp[0], &byte, 1), 1);
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(other);
    }
    EXPECT_TRUE(fs::exists(path + "-wal"));
    ASSERT_EQ(::write(toApp[1], &byte, 1), 1);
    ASSERT_EQ(::read(fromApp[0], &byte, 1), 1);
    EXPECT_EQ(byte, 1) << "the save after the other program reported a failure";
    ::kill(app, SIGKILL);
    int status = 0;
    ::waitpid(app, &status, 0);
    for (int fd : {toApp[0], toApp[1], fromApp[0], fromApp[1]}) ::close(fd);
    EXPECT_EQ(SqliteStore::readFromDisk(path, "k"), std::optional<std::string>("\"after\""));
}

}  // namespace
