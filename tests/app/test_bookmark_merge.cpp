#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "platform/Services.h"
#include "platform/common/SqliteStore.h"
#include "platform/common/SqliteStoreService.h"

// Two copies of the app on one data folder, each with its own connection to the store file:
// every bookmark either of them saves stays saved, whatever the other saves or turns to.

namespace fs = std::filesystem;
using app::BookmarkStore;

namespace {

constexpr int kPages = 75;
constexpr const char* kStoreName = "tarsilo_ar_en";

// One copy of the app as far as its bookmarks go.
struct Copy {
    explicit Copy(const fs::path& dir) : service(dir.string(), nullptr) {
        // The copies here save at the same moment on purpose; what is tested is what their
        // saves keep, so each waits for the other's lock as long as it takes.
        service.setBusyTimeout(platform::SqliteStore::kWaitingBusyTimeoutMs);
        services.store = &service;
        session = std::make_unique<app::Session>(services);
        bookmarks().setUpFlags(kPages, kStoreName);
    }
    BookmarkStore& bookmarks() { return session->bookmarks; }
    void toggle(int page) {
        bookmarks().setFlag(page, !bookmarks().flag(page));
        bookmarks().saveToDisk();
    }
    platform::SqliteStoreService service;
    platform::Services services;
    std::unique_ptr<app::Session> session;
};

// The bookmarked pages on disk, read by a connection of its own.
std::vector<int> storedPages(const fs::path& dir) {
    platform::SqliteStoreService service(dir.string(), nullptr);
    auto value = service.open(kStoreName)->get(BookmarkStore::kKey);
    auto flags = value ? BookmarkStore::decode(*value) : std::nullopt;
    std::vector<int> pages;
    for (size_t k = 1; flags && k < flags->size(); ++k)
        if ((*flags)[k]) pages.push_back(static_cast<int>(k));
    return pages;
}

class BookmarkMerge : public ::testing::Test {
  protected:
    void SetUp() override {
        _dir = fs::temp_directory_path() /
               ("lectern-merge-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    fs::path _dir;
};

TEST_F(BookmarkMerge, SavesInTurnKeepTheOtherCopysBookmarks) {
    struct Case {
        const char* what;
        std::function<void(Copy& a, Copy& b)> steps;
        std::vector<int> stored;
    };
    const std::vector<Case> cases = {
        {"A bookmarks 10, B bookmarks 20",
         [](Copy& a, Copy& b) {
             a.toggle(10);
             b.toggle(20);
         },
         {10, 20}},
        {"A bookmarks 10, B turns a page",
         [](Copy& a, Copy& b) {
             a.toggle(10);
             EXPECT_TRUE(b.bookmarks().rememberPage(33));
         },
         {10}},
        {"B removes the bookmark A made before B started",
         [](Copy& a, Copy& b) {
             a.toggle(10);
             Copy late(fs::path(b.service.dataDir()));
             late.toggle(10);
             b.toggle(20);
         },
         {20}},
        {"on the same page the later save wins",
         [](Copy& a, Copy& b) {
             a.toggle(10);
             b.toggle(10);
             b.toggle(10);
             a.toggle(10);
         },
         {}},
        {"a removal A holds stays on disk while B saves, and goes at its commit",
         [](Copy& a, Copy& b) {
             a.toggle(5);
             a.bookmarks().setFlag(5, false);
             a.bookmarks().holdRemoval(5);
             a.toggle(6);
             b.toggle(20);
             EXPECT_EQ(storedPages(b.service.dataDir()), (std::vector<int>{5, 6, 20}));
             a.bookmarks().commitRemoval();
         },
         {6, 20}},
        {"a removal held after another's commit still goes at its own commit",
         [](Copy& a, Copy&) {
             a.toggle(5);
             a.toggle(8);
             for (int page : {8, 5}) {
                 a.bookmarks().setFlag(page, false);
                 a.bookmarks().holdRemoval(page);
                 a.bookmarks().saveToDisk();
             }
             a.bookmarks().commitRemoval();
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        Copy a(_dir), b(_dir);
        c.steps(a, b);
        EXPECT_EQ(storedPages(_dir), c.stored);
    }
}

// Two processes save at the same time, each its own pages, with page turns between; afterwards
// every page either of them bookmarked is on disk.
TEST_F(BookmarkMerge, TwoProcessesSavingAtOnceKeepEveryToggle) {
    pid_t children[2];
    for (int parity = 0; parity < 2; ++parity) {
        children[parity] = ::fork();
        ASSERT_GE(children[parity], 0);
        if (children[parity] == 0) {
            Copy copy(_dir);
            bool saved = true;
            for (int page = 1 + parity; page <= kPages; page += 2) {
                copy.bookmarks().setFlag(page, true);
                saved =
                    copy.bookmarks().saveToDisk() && copy.bookmarks().rememberPage(page) && saved;
            }
            ::_exit(saved ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::vector<int> every;
    for (int page = 1; page <= kPages; ++page) every.push_back(page);
    EXPECT_EQ(storedPages(_dir), every);
}

}  // namespace
