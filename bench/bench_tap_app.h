/*
 * Starts the whole app in one process for the tap benchmarks, gets past the opening screen by
 * tapping its play button, then turns pages and sends pointer events to the nodes found there.
 * Callers check the error string first and use the other methods only if it is empty, since a
 * failed start can leave the host or the content clip null. The usual order is page, soundingNode,
 * then tap, or down and up apart when only the release is timed.
 */
#pragma once
// The app on the real desktop host (SDL's dummy drivers unless a display or a sound device is
// named), on its reader screen, and the places on a page that start a recording when tapped.
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "app/Lectern.h"
#include "app/timeline/LetterDrill.h"
#include "app/timeline/TapPanel.h"
#include "main/AppRunner.h"
#include "platform/sdl/SdlHost.h"
#include "platform/sdl/SdlPlatformServices.h"
#include "runtime/Button.h"
#include "runtime/Clip.h"

namespace bench {

// The test is for library.json, so an assets folder without it also falls back to the fixture,
// which is found from this header's own source path.
inline std::string bundleDir() {
    std::string real = LECTERN_ASSETS_DIR;
    if (std::filesystem::exists(real + "/library.json")) return real;
    return (std::filesystem::path(__FILE__).parent_path().parent_path() /
            "tests/app/fixtures/sound/reader")
        .string();
}

inline bool usingRealBundle() { return bundleDir() == LECTERN_ASSETS_DIR; }

class DesktopReader {
  public:
    // Empty `error` on success.
    explicit DesktopReader(std::string& error) {
        // The last argument 0 keeps a value already set in the environment. Both must be set
        // before the host opens SDL.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!SDL_getenv("DISPLAY")) SDL_setenv("SDL_VIDEODRIVER", "dummy", 0);
        _dataDir = std::filesystem::temp_directory_path() / "lectern-bench-tap";
        std::filesystem::remove_all(_dataDir);
        try {
            _runner = std::make_unique<lectern::AppRunner>(bundleDir());
        } catch (const std::exception& e) {
            error = e.what();
            return;
        }
        platform::sdl::SdlHostConfig config;
        config.dataDir = _dataDir.string();
        config.seed = 1;
        config.platformServices = platform::sdl::makePlatformServices;
        _host = std::make_unique<platform::sdl::SdlHost>(config, _runner->library());
        if (!_host->open(error)) return;
        _host->attach(_runner->stage());
        _runner->start(_host->services());
        _host->showFirstFrame();
        waitUntil(600);
        if (rt::Node* play = lectern()->childByName("btnPlay")) tap(*play);
        waitUntil(_host->now() + 900);
        if (!content()) error = "the reader did not open";
    }
    // The runner was started with the host's services, so it goes first; the members' own order
    // would destroy the host before it.
    ~DesktopReader() {
        _runner.reset();
        _host.reset();
        std::error_code ignored;
        std::filesystem::remove_all(_dataDir, ignored);
    }

    platform::sdl::SdlHost& host() { return *_host; }
    app::Lectern* lectern() const { return _runner->session().getInstance(); }
    rt::Clip* content() const { return lectern()->child<rt::Clip>("mcCon"); }

    // The argument is a point on the host's clock, not a duration, so callers add their delay to
    // now().
    void waitUntil(double ms) {
        _host->runUntil([&] { return _host->now() >= ms; }, ms);
    }
    static rt::Point centre(const rt::Node& node) {
        rt::Rect b = node.stageBounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    void down(const rt::Node& node) {
        rt::Point c = centre(node);
        _host->pointerDown(c.x, c.y);
    }
    // The centre is taken afresh, so the release follows a node that moved on the press.
    void up(const rt::Node& node) {
        rt::Point c = centre(node);
        _host->pointerUp(c.x, c.y);
    }
    void tap(const rt::Node& node) {
        down(node);
        up(node);
    }
    void page(int k) {
        content()->gotoAndStop(k);
        lectern()->refreshPage();
    }

    // A panel button or a drill tile of the page shown, or null.
    rt::Node* soundingNode() const { return find(*content()); }

  private:
    // Searches depth first and skips a hidden child with all below it. The class is tested on the
    // child's grandparent: a button named btn12 matches inside a clip held by a TapPanel, while
    // btnPlay never does.
    static rt::Node* find(rt::Node& node) {
        static const std::regex buttonName("btn[0-9]+");
        for (const auto& child : node.children()) {
            if (!child->visible()) continue;
            rt::Node* holder = node.parent();
            bool panelButton = child->kind() == rt::NodeKind::Button &&
                               std::regex_match(child->name(), buttonName) &&
                               dynamic_cast<app::TapPanel*>(holder);
            bool tile = child->isClip() && node.name() == "mcRandomAlim" &&
                        dynamic_cast<app::LetterDrill*>(holder);
            if (panelButton || tile) return child.get();
            if (rt::Node* found = find(*child)) return found;
        }
        return nullptr;
    }

    std::filesystem::path _dataDir;
    std::unique_ptr<lectern::AppRunner> _runner;
    std::unique_ptr<platform::sdl::SdlHost> _host;
};

}  // namespace bench
