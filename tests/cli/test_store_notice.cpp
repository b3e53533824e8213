#include <gtest/gtest.h>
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

}  // namespace
