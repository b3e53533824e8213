/*
 * Checks that the file service reads text inside a bundle folder and refuses what lies outside it.
 * The fixture builds a temporary bundle with a neighbouring file and a link to that file, and
 * collects the callbacks the service posts. `load` starts a read, runs the collected callbacks and
 * turns the outcome into one string, which the tests compare with a text or an error code.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/sdl/SdlFiles.h"

namespace fs = std::filesystem;
using platform::Files;
using platform::sdl::SdlFiles;

namespace {

struct FilesTest : ::testing::Test {
    // The process id keeps simultaneous runs apart. `bundle` is built from `root`, so `root` has
    // to be declared first.
    fs::path root = fs::temp_directory_path() / ("sdl_files_" + std::to_string(::getpid()));
    fs::path bundle = root / "bundle";
    std::vector<std::function<void()>> posted;
    std::unique_ptr<SdlFiles> files;

    void SetUp() override {
        fs::create_directories(bundle / "self_advert");
        std::ofstream(bundle / "self_advert" / "app_list.xml") << "<apps/>";
        std::ofstream(root / "secret.txt") << "outside";
        // The link's own path lies inside the bundle while its target does not, so checking the
        // path's text alone would let it through.
        fs::create_symlink(root / "secret.txt", bundle / "link.txt");
        files = std::make_unique<SdlFiles>(
            bundle.string() + "/", [this](std::function<void()> fn) { posted.push_back(fn); });
    }
    void TearDown() override { fs::remove_all(root); }

    // What a load delivers once its posted callback has run: the text, or "error N".
    std::string load(const std::string& path) {
        std::string got = "nothing";
        // The callbacks write to the local `got` by reference, so they have to run before this
        // function returns.
        files->loadText(
            path, [&](std::string text) { got = text; },
            [&](Files::LoadError e) { got = "error " + std::to_string(static_cast<int>(e)); });
        EXPECT_EQ(got, "nothing") << "a load must complete later, not inside the call";
        // Emptying the queue before running it keeps a callback that posts again from changing the
        // list being walked.
        for (auto& fn : std::exchange(posted, {})) fn();
        return got;
    }
};

const std::string kIO = "error " + std::to_string(static_cast<int>(Files::LoadError::IO));
const std::string kSecurity =
    "error " + std::to_string(static_cast<int>(Files::LoadError::Security));

}  // namespace

TEST_F(FilesTest, ResolvesOnlyInsideTheBundle) {
    // The temporary folder may itself be reached through a link, so the expected paths start from
    // the canonical one.
    std::string dir = fs::canonical(bundle).string();
    EXPECT_EQ(files->installDir(), dir);
    EXPECT_EQ(files->resolve("self_advert/app_list.xml"), dir + "/self_advert/app_list.xml");
    // Climbing with ".." is accepted as long as the result stays inside.
    EXPECT_EQ(files->resolve("self_advert/../self_advert/app_list.xml"),
              dir + "/self_advert/app_list.xml");
    for (const char* bad :
         {"", "../secret.txt", "self_advert/../../secret.txt", "/etc/passwd", "link.txt", "."})
        EXPECT_EQ(files->resolve(bad), "") << bad;
}

TEST_F(FilesTest, LoadsTextByRelativeOrResolvedPathAndRefusesTheRest) {
    EXPECT_EQ(load("self_advert/app_list.xml"), "<apps/>");
    EXPECT_EQ(load(files->resolve("self_advert/app_list.xml")), "<apps/>");
    // A missing file or a folder inside the bundle is an IO error; a path leading outside is a
    // Security error, even though the file there exists.
    EXPECT_EQ(load("self_advert/missing.xml"), kIO);
    EXPECT_EQ(load("self_advert"), kIO);
    EXPECT_EQ(load("../secret.txt"), kSecurity);
    EXPECT_EQ(load((root / "secret.txt").string()), kSecurity);
    EXPECT_EQ(load("link.txt"), kSecurity);
}

TEST_F(FilesTest, RefusesTextFilesTooLargeForAPackagedList) {
    // One byte over the limit. The temporary stream closes at the end of the statement, so the
    // file is complete before it is loaded.
    std::ofstream(bundle / "big.xml") << std::string(SdlFiles::kMaxTextBytes + 1, 'x');
    EXPECT_EQ(load("big.xml"), kIO);
}
