#pragma once
// What the two library targets read a library with: the app's behaviour classes and the fixture
// bundle's files (its fonts, recording and picture).
#include <functional>
#include <memory>
#include <string>

#include "app/AppState.h"
#include "app/Session.h"
#include "runtime/ByteSource.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/render/Fonts.h"
#include "runtime/render/Renderer.h"

namespace lectern::fuzz {

inline const rt::Registry& appRegistry() {
    // The main timeline's factory keeps the session it would make the timeline on.
    static app::Session session;
    static const rt::Registry registry = [] {
        rt::Registry r;
        app::registerBehaviours(r, session);
        return r;
    }();
    return registry;
}

inline std::shared_ptr<const rt::ByteSource> fixtureFiles() {
    static const auto files = rt::openBundle(LECTERN_FIXTURE_DIR);
    return files;
}

// Text is laid out with the fixture's fonts, installed once as the app installs its own, in
// the render context every fuzzed library's stage draws with.
inline const std::shared_ptr<rt::render::RenderContext>& fixtureContext() {
    static const auto context = [] {
        auto fixture = rt::Library::load(fixtureFiles(), &appRegistry());
        auto made = std::make_shared<rt::render::RenderContext>();
        rt::render::installFonts(*made, rt::render::fontFilesOf(*fixture, {}));
        return made;
    }();
    return context;
}

inline void installFixtureFonts() { (void)fixtureContext(); }

// The library's root made on a stage, played for a second of frames and drawn; `onSound` hears
// each recording a frame starts. Null when the root makes no clip.
inline bool playRoot(const rt::Library& lib,
                     const std::function<void(const std::string&)>& onSound) {
    rt::Stage stage(lib.stageWidth(), lib.stageHeight(), lib.fps());
    stage.setRenderContext(fixtureContext());
    stage.playFrameSound = onSound;
    stage.stopAllSounds = [] {};
    stage.setRoot(lib.instantiateClip(lib.rootSymbol()));
    if (!stage.root()) return false;
    for (int frame = 0; frame < 60; ++frame) {
        stage.advanceTime(stage.now() + stage.frameMs());
        stage.displayFrame();
    }
    rt::render::renderStage(stage, 0.05, lib.background());
    stage.setRoot(nullptr);
    return true;
}

}  // namespace lectern::fuzz
