// The bundle's library.json, read with the app's behaviour classes registered, over the files of
// the fixture bundle (its fonts, recording and picture). A library is either refused with the
// loader's one line or accepted; one that is accepted builds every symbol, plays its root for a
// second of frames and draws, without a fault.
#include <cstdint>

#include "app/AppState.h"
#include "app/Session.h"
#include "fuzz/FuzzCheck.h"
#include "runtime/ByteSource.h"
#include "runtime/Clip.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/Renderer.h"

namespace {

using lectern::fuzz::require;

const rt::Registry& appRegistry() {
    // The main timeline's factory keeps the session it would make the timeline on.
    static app::Session session;
    static const rt::Registry registry = [] {
        rt::Registry r;
        app::registerBehaviours(r, session);
        return r;
    }();
    return registry;
}

std::shared_ptr<const rt::ByteSource> fixtureFiles() {
    static const auto files = rt::openBundle(LECTERN_FIXTURE_DIR);
    return files;
}

// The app's classes run app code that needs a whole app; the plain library plays the timelines.
void playPlain(const std::string& json) {
    auto plain = rt::Library::parse(json, fixtureFiles(), nullptr);
    for (const auto& [name, def] : plain->symbols())
        require(plain->instantiate(name) != nullptr, "an accepted symbol makes nothing: " + name);
    rt::Stage stage(plain->stageWidth(), plain->stageHeight(), plain->fps());
    stage.playFrameSound = [&plain](const std::string& id) {
        require(plain->sounds().count(id) == 1, "a frame plays an unknown recording: " + id);
    };
    stage.stopAllSounds = [] {};
    stage.setRoot(plain->instantiateClip(plain->rootSymbol()));
    require(stage.root() != nullptr, "the accepted root makes no clip");
    for (int frame = 0; frame < 60; ++frame) {
        stage.advanceTime(stage.now() + stage.frameMs());
        stage.displayFrame();
    }
    rt::render::renderStage(stage, 0.05, plain->background());
    stage.setRoot(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Text is laid out with the fixture's fonts, installed once as the app installs its own.
    auto fixture = rt::Library::load(fixtureFiles(), &appRegistry());
    rt::render::installFonts(rt::render::fontFilesOf(*fixture, {}));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string json = lectern::fuzz::text(data, size);
    try {
        rt::Library::parse(json, fixtureFiles(), &appRegistry());
    } catch (const rt::BundleError& e) {
        lectern::fuzz::requireOneLine(e.what(), "lectern: library.json: ");
        return 0;
    }
    // The classes only add checks: what passes with them passes without.
    try {
        playPlain(json);
    } catch (const rt::BundleError& e) {
        require(false,
                std::string("accepted with the app's classes, refused without: ") + e.what());
    }
    return 0;
}
