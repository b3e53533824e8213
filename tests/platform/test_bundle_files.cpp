#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/HeadlessFiles.h"
#include "platform/sdl/SdlFiles.h"

namespace fs = std::filesystem;
using platform::Files;
using platform::HeadlessFiles;
using platform::sdl::SdlFiles;

namespace {

// Both hosts read the bundle by the same path rule, so every case runs on each.
template <class Host>
struct FilesTest : ::testing::Test {
    fs::path root = fs::temp_directory_path() / ("bundle_files_" + std::to_string(::getpid()));
    fs::path bundle = root / "bundle";
    std::vector<std::function<void()>> posted;
    std::unique_ptr<Host> files;

    void SetUp() override {
        fs::create_directories(bundle / "self_advert" / "logo");
        std::ofstream(bundle / "self_advert" / "app_list.xml") << "<apps/>";
        std::ofstream(root / "secret.txt") << "outside";
        fs::create_symlink(root / "secret.txt", bundle / "link.txt");
        // A folder link inside the bundle that leads out of it, as a logo path might use.
        fs::create_directories(root / "elsewhere");
        std::ofstream(root / "elsewhere" / "logo.png") << "not ours";
        fs::create_symlink(root / "elsewhere", bundle / "self_advert" / "logo" / "out");
        // A link that stays inside is followed.
        fs::create_symlink(bundle / "self_advert", bundle / "alias");
        files = std::make_unique<Host>(bundle.string() + "/",
                                       [this](std::function<void()> fn) { posted.push_back(fn); });
    }
    void TearDown() override { fs::remove_all(root); }

    // What a load delivers once its posted callback has run: the text, or "error N".
    std::string load(const std::string& path) {
        std::string got = "nothing";
        files->loadText(
            path, [&](std::string text) { got = text; },
            [&](Files::LoadError e) { got = "error " + std::to_string(static_cast<int>(e)); });
        EXPECT_EQ(got, "nothing") << "a load must complete later, not inside the call";
        for (auto& fn : std::exchange(posted, {})) fn();
        return got;
    }
};

using Hosts = ::testing::Types<SdlFiles, HeadlessFiles>;
TYPED_TEST_SUITE(FilesTest, Hosts);

const std::string kIO = "error " + std::to_string(static_cast<int>(Files::LoadError::IO));
const std::string kSecurity =
    "error " + std::to_string(static_cast<int>(Files::LoadError::Security));

}  // namespace

TYPED_TEST(FilesTest, ResolvesOnlyInsideTheBundle) {
    auto& files = this->files;
    std::string dir = fs::canonical(this->bundle).string();
    EXPECT_EQ(files->installDir(), dir);
    EXPECT_EQ(files->resolve("self_advert/app_list.xml"), dir + "/self_advert/app_list.xml");
    EXPECT_EQ(files->resolve("self_advert/../self_advert/app_list.xml"),
              dir + "/self_advert/app_list.xml");
    EXPECT_EQ(files->resolve("alias/app_list.xml"), dir + "/self_advert/app_list.xml");
    for (const char* bad : {"", "../secret.txt", "self_advert/../../secret.txt", "/etc/passwd",
                            "link.txt", ".", "self_advert/logo/out/logo.png"})
        EXPECT_EQ(files->resolve(bad), "") << bad;
}

TYPED_TEST(FilesTest, LoadsTextByRelativeOrResolvedPathAndRefusesTheRest) {
    EXPECT_EQ(this->load("self_advert/app_list.xml"), "<apps/>");
    EXPECT_EQ(this->load(this->files->resolve("self_advert/app_list.xml")), "<apps/>");
    EXPECT_EQ(this->load("self_advert/missing.xml"), kIO);
    EXPECT_EQ(this->load("self_advert"), kIO);
    EXPECT_EQ(this->load("../secret.txt"), kSecurity);
    EXPECT_EQ(this->load((this->root / "secret.txt").string()), kSecurity);
    EXPECT_EQ(this->load("link.txt"), kSecurity);
    EXPECT_EQ(this->load("self_advert/logo/out/logo.png"), kSecurity);
}

TYPED_TEST(FilesTest, RefusesTextFilesTooLargeForAPackagedList) {
    std::ofstream(this->bundle / "big.xml") << std::string(TypeParam::kMaxTextBytes + 1, 'x');
    EXPECT_EQ(this->load("big.xml"), kIO);
}
