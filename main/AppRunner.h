#pragma once
#include <memory>
#include <string>

#include "app/Session.h"
#include "platform/Services.h"
#include "runtime/Library.h"
#include "runtime/Stage.h"
#include "runtime/render/RenderContext.h"

namespace lectern {

// The start-up sequence shared by both hosts: the bundle is loaded with the app's behaviour
// classes registered, the stage is made to the library's size, and start() hands the services
// to the app and constructs the root clip (t = 0, its first frame shown). The runner owns the
// app's session and its render context (fonts and drawing caches), which its library and stage
// use; two runners in one process are two apps that share nothing.
class AppRunner {
  public:
    // Loads the library and the fonts of the bundle; throws rt::BundleError with one line on any
    // fault. `cacheDir` takes the fonts when the bundle has no files of its own (an archive).
    explicit AppRunner(std::shared_ptr<const rt::ByteSource> bundle,
                       const std::string& cacheDir = {});
    // Same, for the bundle folder or archive at `path`.
    explicit AppRunner(const std::string& path, const std::string& cacheDir = {});
    ~AppRunner();
    AppRunner(const AppRunner&) = delete;
    AppRunner& operator=(const AppRunner&) = delete;

    const rt::Library& library() const { return *_library; }
    rt::Stage& stage() { return *_stage; }
    app::Session& session() { return _session; }

    // Gives `services` to the session, connects the stage's frame sounds to services.audio and
    // creates the root symbol on the stage. Call once.
    void start(const platform::Services& services);

    rt::render::RenderContext& renderContext() { return *_render; }

  private:
    // Made first, so that it outlives everything drawn or measured with it.
    std::shared_ptr<rt::render::RenderContext> _render =
        std::make_shared<rt::render::RenderContext>();
    app::Session _session;   // outlives the tree, whose clips reach it until they are gone
    rt::Registry _registry;  // outlives the library, which keeps a pointer to it
    std::shared_ptr<rt::Library> _library;
    std::unique_ptr<rt::Stage> _stage;
};

}  // namespace lectern
