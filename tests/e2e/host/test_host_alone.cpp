#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlPlatformServices.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"

// The window host with nothing of a platform's own folder and nothing of the app linked in, as a
// phone build starts from: the services SDL cannot give come from whoever starts the host.

namespace {

// Reports itself unsupported and ignores every call; the callbacks it is handed are dropped and
// never run.
struct NoRating : platform::Rating {
    bool isSupported() override { return false; }
    platform::InstallerStore installerStore() override { return platform::InstallerStore::Other; }
    void setApplicationId(const std::string&, platform::AppIdKind) override {}
    void retrieveApplicationId() override {}
    void onIdRetrieved(std::function<void(const std::string&)>) override {}
    void onIdError(std::function<void(const std::string&, const std::string&)>) override {}
    void setLaunchesUntilPrompt(int) override {}
    void setDaysUntilReminding(int) override {}
    void applicationLaunched() override {}
    void showRatingDialog() override {}
};

struct NoShare : platform::Share {
    bool isSupported() override { return false; }
    void share(const platform::ShareRequest&) override {}
    void composeMail(const platform::MailRequest&) override {}
};

// Remembers the stage and data folder it was given, so a test can compare them. The two services
// are members handed out by reference, so they live only as long as this object.
struct GivenServices : platform::sdl::SdlPlatformServices {
    NoRating noRating;
    NoShare noShare;
    rt::Stage* attached = nullptr;
    std::string dataDir;

    platform::Rating& rating() override { return noRating; }
    platform::Share& share() override { return noShare; }
    void attach(rt::Stage& stage) override { attached = &stage; }
};

// The smallest library these tests need: a single root clip, which can be instantiated for the
// stage.
std::shared_ptr<rt::Library> emptyLibrary() {
    return rt::Library::parse(R"({"root": "Root", "symbols": {"Root": {"kind": "clip"}}})", ".",
                              nullptr, "fixture", false);
}

// Clears what an earlier run left and returns the path without creating the folder.
std::string dataFolder() {
    auto dir = std::filesystem::temp_directory_path() / "lectern_host_alone";
    std::filesystem::remove_all(dir);
    return dir.string();
}

}  // namespace

TEST(SdlHostAlone, RunsWithThePlatformServicesItIsGiven) {
    auto library = emptyLibrary();
    GivenServices* given = nullptr;
    // Made before the host, so that it outlives the host, which lets go of it as it ends.
    rt::Stage stage(library->stageWidth(), library->stageHeight());
    platform::sdl::SdlHostConfig config;
    config.dataDir = dataFolder();
    config.platformServices = [&](const platform::sdl::SdlServiceContext& context) {
        auto made = std::make_unique<GivenServices>();
        made->dataDir = context.dataDir;
        given = made.get();
        return made;
    };
    platform::sdl::SdlHost host(config, *library);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->dataDir, config.dataDir);
    std::string error;
    ASSERT_TRUE(host.open(error)) << error;
    stage.setRoot(library->instantiateClip("Root"));
    host.attach(stage);
    EXPECT_EQ(given->attached, &stage);
    platform::Services services = host.services();
    EXPECT_EQ(services.rating, &given->noRating);
    EXPECT_EQ(services.share, &given->noShare);
    host.showFirstFrame();
    host.forceFrames(2);
    host.runUntil([&] { return host.framesShown() >= 2; });
    EXPECT_EQ(host.framesShown(), 2u);
    // A platform that brings no script reader of its own reads no scripts.
    EXPECT_EQ(host.scriptInput(0), nullptr);
}

// Going to the background takes effect as the event is queued on the UI thread (where iOS
// sends it, giving no more time after), before the loop turns again.
TEST(SdlHostAlone, GoesToTheBackgroundAsTheEventIsQueued) {
    auto library = emptyLibrary();
    rt::Stage stage(library->stageWidth(), library->stageHeight());
    platform::sdl::SdlHostConfig config;
    config.dataDir = dataFolder();
    config.platformServices = [](const platform::sdl::SdlServiceContext&) {
        return std::make_unique<GivenServices>();
    };
    platform::sdl::SdlHost host(config, *library);
    std::string error;
    ASSERT_TRUE(host.open(error)) << error;
    stage.setRoot(library->instantiateClip("Root"));
    host.attach(stage);
    host.showFirstFrame();
    SDL_Event event{};
    event.type = SDL_APP_WILLENTERBACKGROUND;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_TRUE(host.inBackground());
    event.type = SDL_APP_DIDENTERFOREGROUND;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    EXPECT_TRUE(host.inBackground());  // coming back waits for the loop
    host.runUntil([&] { return !host.inBackground(); }, host.now() + 2000);
    EXPECT_FALSE(host.inBackground());
    host.detach();
}

TEST(SdlHostAlone, DoesNotStartWithoutThem) {
    auto library = emptyLibrary();
    platform::sdl::SdlHostConfig config;
    // The data folder is set as in the test above, which leaves the absent factory as the reason
    // for the exception. It comes from the constructor, before any call to `open`.
    config.dataDir = dataFolder();
    EXPECT_THROW(platform::sdl::SdlHost(config, *library), std::invalid_argument);
}
