#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "LecternProcess.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* kNotice = "Bookmarks cannot be saved on this device right now";

class StoreNotice : public ::testing::Test {
  protected:
    void SetUp() override {
        _data = fs::temp_directory_path() /
                ("lectern-notice-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_data);
        // One run names the store file in the bundle's own way.
        cli::LecternProcess first(args());
        openReader(first);
        first.ask("quit");
        ASSERT_EQ(first.finish(), 0) << first.errors();
        for (const auto& entry : fs::directory_iterator(_data))
            if (entry.path().extension() == ".sqlite") _store = entry.path();
        ASSERT_FALSE(_store.empty());
    }
    void TearDown() override { fs::remove_all(_data); }

    std::vector<std::string> args() const {
        return {"--headless", "--script",     "-",      "--assets", LECTERN_ASSETS_DIR,
                "--data-dir", _data.string(), "--seed", "1"};
    }
    static void openReader(cli::LecternProcess& app) {
        app.ask("wait 600");
        app.ask("click btnPlay");
        app.ask("wait 800");
    }
    // Turns a page (which saves the page) and says what the notice shows: null when none.
    static Json turnAndLook(cli::LecternProcess& app) {
        app.ask("click btnNext");
        app.ask("wait 800");
        Json notice = Json::parse(app.ask("get txtStoreNotice"), nullptr, false);
        return notice.value("exists", false) ? notice["text"] : Json();
    }

    fs::path _data, _store;
};

// While saves fail the reader says so, calmly, and says nothing once a save works again.
TEST_F(StoreNotice, ShowsWhileSavesFailAndGoesWhenOneWorks) {
    fs::remove(_store);
    fs::create_directory(_store);
    cli::LecternProcess app(args());
    openReader(app);
    EXPECT_EQ(turnAndLook(app), kNotice);
    EXPECT_EQ(turnAndLook(app), kNotice);
    fs::remove(_store);
    EXPECT_EQ(turnAndLook(app), Json());
    EXPECT_TRUE(fs::is_regular_file(_store));
    app.ask("quit");
    EXPECT_EQ(app.finish(), 0) << app.errors();
}

// A store whose log cannot be made (a full disk, a read-only folder) still shows its bookmarks;
// a bookmark made meanwhile is saved with them once the disk takes writes again.
TEST_F(StoreNotice, AStoreThatCannotBeWrittenStillShowsItsBookmarks) {
    {
        cli::LecternProcess app(args());
        openReader(app);
        turnAndLook(app);
        app.ask("tap 700 150");  // the bookmark ribbon of page 2
        app.ask("quit");
        ASSERT_EQ(app.finish(), 0) << app.errors();
    }
    const fs::path blocker = _store.string() + "-wal";
    fs::create_directory(blocker);
    cli::LecternProcess app(args());
    openReader(app);
    EXPECT_EQ(turnAndLook(app), kNotice);
    Json state = Json::parse(app.ask("state"), nullptr, false);
    ASSERT_TRUE(state["arrBookMe"].is_array()) << state;
    EXPECT_EQ(state["arrBookMe"][2], true) << state;
    EXPECT_EQ(turnAndLook(app), kNotice);
    app.ask("tap 700 150");  // page 3's ribbon, while nothing can be written
    fs::remove(blocker);
    EXPECT_EQ(turnAndLook(app), Json());
    Json stored = Json::parse(app.ask("store"), nullptr, false);
    ASSERT_TRUE(stored["arrBookMe"].is_array()) << stored;
    EXPECT_EQ(stored["arrBookMe"][2], true) << stored;
    EXPECT_EQ(stored["arrBookMe"][3], true) << stored;
    app.ask("quit");
    EXPECT_EQ(app.finish(), 0) << app.errors();
}

// A data folder deleted while the book is open is made again by the next save, with the whole
// list of bookmarks, and nothing needs saying.
TEST_F(StoreNotice, ADeletedDataFolderIsMadeAgainByTheNextSave) {
    cli::LecternProcess app(args());
    openReader(app);
    EXPECT_EQ(turnAndLook(app), Json());
    app.ask("tap 700 150");  // the bookmark ribbon of page 2
    const Json before = Json::parse(app.ask("store"), nullptr, false);
    ASSERT_EQ(before["arrBookMe"][2], true) << before;
    fs::remove_all(_data);
    EXPECT_EQ(turnAndLook(app), Json());
    EXPECT_EQ(Json::parse(app.ask("store"), nullptr, false)["arrBookMe"], before["arrBookMe"]);
    app.ask("quit");
    EXPECT_EQ(app.finish(), 0) << app.errors();
}

// Another program holding the store's write lock keeps a save from the disk but not from the
// book: the wait on the lock is shorter than a frame, the save is tried again by itself once the
// lock is gone, and a look at the disk through the automation first finishes what waits.
TEST_F(StoreNotice, ALockHeldElsewhereDelaysASaveAndLosesNothing) {
    cli::LecternProcess app(args());
    openReader(app);
    EXPECT_EQ(turnAndLook(app), Json());  // page 2
    auto hold = [&] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(_store.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        return db;
    };
    auto release = [](sqlite3* db) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    auto shown = [&] {
        return Json::parse(app.ask("get txtStoreNotice"), nullptr, false).value("exists", false);
    };

    // Released, then looked at through the automation: the look writes what waited.
    sqlite3* holder = hold();
    app.ask("tap 700 150");  // page 2's ribbon
    EXPECT_TRUE(shown());
    release(holder);
    Json stored = Json::parse(app.ask("store"), nullptr, false);
    ASSERT_TRUE(stored["arrBookMe"].is_array()) << stored;
    EXPECT_EQ(stored["arrBookMe"][2], true) << stored;
    EXPECT_FALSE(shown());

    // Released, then left alone: the retry writes it, read here by a connection of our own.
    EXPECT_EQ(turnAndLook(app), Json());  // page 3
    holder = hold();
    app.ask("tap 700 150");  // page 3's ribbon
    app.ask("wait 1500");
    EXPECT_TRUE(shown());
    release(holder);
    app.ask("wait 1500");
    EXPECT_FALSE(shown());
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open(_store.c_str(), &reader), SQLITE_OK);
    sqlite3_stmt* select = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(reader, "SELECT value FROM kv WHERE key = 'arrBookMe'", -1, &select,
                           nullptr) == SQLITE_OK &&
        sqlite3_step(select) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    sqlite3_finalize(select);
    sqlite3_close(reader);
    Json flags = Json::parse(value, nullptr, false);
    ASSERT_TRUE(flags.is_array()) << value;
    EXPECT_EQ(flags[2], true) << value;
    EXPECT_EQ(flags[3], true) << value;
    app.ask("quit");
    EXPECT_EQ(app.finish(), 0) << app.errors();
}

}  // namespace
