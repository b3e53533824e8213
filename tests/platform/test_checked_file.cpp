/*
 * Exercises bounded reading and atomic-looking replacement of files through CheckedFile, against
 * real entries in a scratch folder. Both tests are tables: each row plants something at a name,
 * the call under test runs, and the result, the error text and the files left behind are checked.
 * The folder is wiped before each row, so no row depends on the one before it. Links, FIFOs and
 * devices are the real thing, so the tests need a POSIX system.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/common/CheckedFile.h"

namespace fs = std::filesystem;
using platform::CheckedFile;

namespace {

class CheckedFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name keep the folders apart when several tests run at the
        // same time.
        _dir = fs::temp_directory_path() /
               ("lectern-checked-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a killed run with the same process id may have left, so the test starts from
        // an empty folder.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }
    // The stream is a temporary, so it is closed and its bytes are flushed before the function
    // returns.
    static void write(const fs::path& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
    // A file that cannot be opened gives an empty string, which fails a comparison with the
    // expected bytes.
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path _dir;
};

// Only a regular file within its cap is read; whatever else stands at the name answers at once
// with a reason, and nothing is read from it.
TEST_F(CheckedFileTest, ReadsRegularFilesWithinTheirCapOnly) {
    const fs::path file = _dir / "settings.json";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool readable;
    };
    // The cap passed below is 64 bytes: the JSON text is 8 bytes and fits, while 65 bytes is the
    // smallest size that must be refused.
    const Case cases[] = {
        {"a small file", [&] { write(file, "{\"x\":1}\n"); }, true},
        {"a link to a small file",
         [&] {
             write(_dir / "real", "{\"x\":1}\n");
             fs::create_symlink(_dir / "real", file);
         },
         true},
        {"a file one byte past the cap", [&] { write(file, std::string(65, 'x')); }, false},
        {"no file", [] {}, false},
        {"a folder", [&] { fs::create_directory(file); }, false},
        {"a FIFO nobody writes to", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }, false},
        {"a link to an endless device", [&] { fs::create_symlink("/dev/zero", file); }, false},
        {"a dangling link", [&] { fs::create_symlink(_dir / "nowhere", file); }, false},
        {"a looping link", [&] { fs::create_symlink(file, file); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        k.make();
        std::string error;
        const auto started = std::chrono::steady_clock::now();
        auto bytes = CheckedFile::read(file.string(), 64, &error);
        // Opening a FIFO without a writer normally blocks, and /dev/zero never ends, so an answer
        // within a second shows that neither was waited on.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        EXPECT_EQ(bytes.has_value(), k.readable) << error;
        if (k.readable) {
            EXPECT_EQ(*bytes, "{\"x\":1}\n");
        }
        EXPECT_EQ(error.empty(), k.readable) << error;
    }
}

// A replacement is made new beside the file: a link or stale file at the temporary name is
// removed, never written through, and the file ends whole with the new bytes.
TEST_F(CheckedFileTest, ReplacesThroughAFreshFileNeverAPlantedOne) {
    const fs::path file = _dir / "rating.json";
    const fs::path target = _dir / "victim";
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"nothing there", [] {}},
        {"a link to another file",
         [&] { fs::create_symlink(target, fs::path(file.string() + ".tmp")); }},
        {"a dangling link",
         [&] { fs::create_symlink(_dir / "none", fs::path(file.string() + ".tmp")); }},
        {"a stale file", [&] { write(file.string() + ".tmp", "half"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        write(target, "theirs");
        write(file, "old");
        k.plant();
        std::string error;
        ASSERT_TRUE(CheckedFile::replace(file.string(), ".tmp", "new", &error)) << error;
        EXPECT_EQ(slurp(file), "new");
        EXPECT_EQ(slurp(target), "theirs");
        EXPECT_FALSE(fs::exists(_dir / "none"));
        // symlink_status looks at the name itself, so even a dangling link left at the temporary
        // name would be noticed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".tmp")));
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_all, fs::perms::none);
    }
    // A folder that cannot take the file fails with a reason, and leaves nothing behind.
    std::string error;
    EXPECT_FALSE(
        CheckedFile::replace((_dir / "missing" / "x.json").string(), ".tmp", "new", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
