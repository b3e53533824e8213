#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/common/BundleFiles.h"
#include "runtime/ArchiveSource.h"
#include "runtime/FolderSource.h"
#include "tests/support/ArchiveWriter.h"

namespace fs = std::filesystem;
using platform::BundleFiles;
using platform::Files;

namespace {

// The Files service over both kinds of bundle: the same answers whether the bundle is a folder
// or its archive.
struct BundleFilesTest : ::testing::TestWithParam<bool> {
    fs::path root = fs::temp_directory_path() / ("bundle_files_" + std::to_string(::getpid()));
    fs::path folder = root / "bundle";
    std::vector<std::function<void()>> posted;
    std::unique_ptr<BundleFiles> files;

    void SetUp() override {
        fs::create_directories(folder / "self_advert" / "logo");
        std::ofstream(folder / "self_advert" / "app_list.xml") << "<apps/>";
        std::ofstream(folder / "big.xml") << std::string(BundleFiles::kMaxBytes + 1, 'x');
        std::ofstream(root / "secret.txt") << "outside";
        fs::create_symlink(root / "secret.txt", folder / "link.txt");
        // A folder link inside the bundle that leads out of it, as a logo path might use.
        fs::create_directories(root / "elsewhere");
        std::ofstream(root / "elsewhere" / "logo.png") << "not ours";
        fs::create_symlink(root / "elsewhere", folder / "self_advert" / "logo" / "out");
        // A link that stays inside is followed.
        fs::create_symlink(folder / "self_advert", folder / "alias");
        std::shared_ptr<const rt::ByteSource> bundle;
        if (GetParam()) {
            std::string archive = (root / "bundle.lpk").string();
            lectern::testing::writeFile(
                archive, lectern::testing::archiveBytes(
                             {{"self_advert/app_list.xml", "<apps/>"},
                              {"alias/app_list.xml", "<apps/>"},
                              {"big.xml", std::string(BundleFiles::kMaxBytes + 1, 'x')}}));
            bundle =
                std::make_shared<rt::ArchiveSource>(rt::ArchiveReader::openFile(archive), archive);
        } else {
            bundle = std::make_shared<rt::FolderSource>(folder.string() + "/");
        }
        files = std::make_unique<BundleFiles>(
            bundle, [this](std::function<void()> fn) { posted.push_back(std::move(fn)); });
    }
    void TearDown() override { fs::remove_all(root); }

    // What a load delivers once its posted callback has run: the bytes, or "error N".
    std::string load(const std::string& name) {
        std::string got = "nothing";
        files->load(
            name, [&](std::string text) { got = std::move(text); },
            [&](Files::LoadError e) { got = "error " + std::to_string(static_cast<int>(e)); });
        EXPECT_EQ(got, "nothing") << "a load must complete later, not inside the call";
        for (auto& fn : std::exchange(posted, {})) fn();
        return got;
    }
};

const std::string kIO = "error " + std::to_string(static_cast<int>(Files::LoadError::IO));
const std::string kSecurity =
    "error " + std::to_string(static_cast<int>(Files::LoadError::Security));

TEST_P(BundleFilesTest, LoadsFilesInsideTheBundleAndRefusesTheRest) {
    struct Case {
        std::string name;
        std::string folder, archive;  // what each kind of bundle answers
    };
    const Case cases[] = {
        {"self_advert/app_list.xml", "<apps/>", "<apps/>"},
        {"self_advert/../self_advert/app_list.xml", "<apps/>", "<apps/>"},
        {"./self_advert//app_list.xml", "<apps/>", "<apps/>"},
        {"alias/app_list.xml", "<apps/>", "<apps/>"},
        {"self_advert/missing.xml", kIO, kIO},
        {"self_advert", kIO, kIO},
        // Larger than a packaged list or logo ever is.
        {"big.xml", kIO, kIO},
        // Links that lead out of the folder; an archive has no links, nor these names.
        {"link.txt", kSecurity, kIO},
        {"self_advert/logo/out/logo.png", kSecurity, kIO},
        {"", kSecurity, kSecurity},
        {".", kSecurity, kSecurity},
        {"../secret.txt", kSecurity, kSecurity},
        {"self_advert/../../secret.txt", kSecurity, kSecurity},
        {"/etc/passwd", kSecurity, kSecurity},
        {(root / "secret.txt").string(), kSecurity, kSecurity},
        // Names are inside the bundle, never absolute, even when the place is inside it.
        {(folder / "self_advert" / "app_list.xml").string(), kSecurity, kSecurity},
    };
    for (const auto& c : cases)
        EXPECT_EQ(load(c.name), GetParam() ? c.archive : c.folder) << c.name;
}

INSTANTIATE_TEST_SUITE_P(FolderAndArchive, BundleFilesTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "archive" : "folder"; });

TEST(BundleFilesWithoutBundle, EveryLoadFails) {
    std::vector<std::function<void()>> posted;
    BundleFiles files(nullptr, [&](std::function<void()> fn) { posted.push_back(std::move(fn)); });
    std::string got;
    files.load(
        "self_advert/app_list.xml", [&](const std::string&) { got = "bytes"; },
        [&](Files::LoadError e) { got = e == Files::LoadError::IO ? "io" : "security"; });
    for (auto& fn : posted) fn();
    EXPECT_EQ(got, "io");
}

}  // namespace
