#include "main/AppRunner.h"

#include "app/AppState.h"
#include "runtime/render/Fonts.h"

namespace lectern {

AppRunner::AppRunner(const std::string& path, const std::string& cacheDir)
    : AppRunner(rt::openBundle(path), cacheDir) {}

AppRunner::AppRunner(std::shared_ptr<const rt::ByteSource> bundle, const std::string& cacheDir) {
    // The behaviours are registered before the library is read, because validation checks each
    // symbol's class and frame actions against them.
    app::registerBehaviours(_registry, _session);
    _library = rt::Library::load(std::move(bundle), &_registry);
    _library->setRenderContext(_render);
    // Read with the library, so a malformed map stops the start like any other bundle fault.
    _session.bookmarks.usePageMap(app::BookmarkStore::pageMapOf(_library->bundle()));
    // Before anything is made: a text field measures itself with the installed fonts, and a
    // missing font must stop the start rather than fall back to some system face.
    rt::render::installFonts(*_render, rt::render::fontFilesOf(*_library, cacheDir));
    const rt::SymbolDef* root = _library->symbol(_library->rootSymbol());
    if (!root || root->kind != rt::NodeKind::Clip)
        throw rt::BundleError("lectern: " + _library->bundle().describe("library.json") +
                              ": symbol " + _library->rootSymbol() +
                              ": the root symbol is not a clip of the library");
    _stage = std::make_unique<rt::Stage>(_library->stageWidth(), _library->stageHeight(),
                                         _library->fps());
    _stage->setRenderContext(_render);
}

AppRunner::~AppRunner() {
    // The tree goes first: its clips may still reach the stage and the services as they die.
    if (_stage) _stage->setRoot(nullptr);
}

void AppRunner::start(const platform::Services& services) {
    _session.services = services;
    platform::Audio* audio = services.audio;
    _stage->playFrameSound = [audio](const std::string& id) {
        if (audio) audio->play(id);
    };
    _stage->stopAllSounds = [audio] {
        if (audio) audio->stopAll();
    };
    _stage->setRoot(_library->instantiateClip(_library->rootSymbol()));
}

}  // namespace lectern
