#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/common/FolderLock.h"

namespace fs = std::filesystem;
using platform::FolderLock;

namespace {

fs::path freshFolder(const std::string& name) {
    fs::path folder =
        fs::temp_directory_path() / ("lectern-lock-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(folder);
    return folder;
}

// flock(2) locks belong to an open of the file, so two locks in one process contend as two
// copies of the app do.
TEST(FolderLock, OneHolderPerFolderUntilItLetsGo) {
    const fs::path folder = freshFolder("one");
    std::optional<FolderLock> first(std::in_place, folder.string());
    EXPECT_EQ(first->state(), FolderLock::State::Held);
    EXPECT_TRUE(fs::is_regular_file(folder / FolderLock::kFileName));
    EXPECT_EQ(FolderLock(folder.string()).state(), FolderLock::State::Taken);
    // Another folder is another book.
    const fs::path other = freshFolder("other");
    EXPECT_EQ(FolderLock(other.string()).state(), FolderLock::State::Held);
    // A moved lock is still held; only its last owner lets go.
    FolderLock moved = std::move(*first);
    first.reset();
    EXPECT_EQ(FolderLock(folder.string()).state(), FolderLock::State::Taken);
    moved = FolderLock(other.string());
    EXPECT_EQ(FolderLock(folder.string()).state(), FolderLock::State::Held);
    fs::remove_all(folder);
    fs::remove_all(other);
}

TEST(FolderLock, AFolderThatCannotHoldALockIsUnavailable) {
    const fs::path folder = freshFolder("planted");
    fs::create_directories(folder);
    // A link planted where the lock file goes is not followed to its target.
    const fs::path target = folder / "target";
    fs::create_symlink(target, folder / FolderLock::kFileName);
    FolderLock planted(folder.string());
    EXPECT_EQ(planted.state(), FolderLock::State::Unavailable);
    EXPECT_FALSE(planted.error().empty());
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(FolderLock("").state(), FolderLock::State::Unavailable);
    if (geteuid() != 0) {
        const fs::path shut = freshFolder("shut");
        fs::create_directories(shut);
        fs::permissions(shut, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(FolderLock(shut.string()).state(), FolderLock::State::Unavailable);
        fs::permissions(shut, fs::perms::owner_all);
        fs::remove_all(shut);
    }
    fs::remove_all(folder);
}

}  // namespace
