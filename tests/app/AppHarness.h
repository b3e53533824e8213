#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/AppState.h"
#include "app/Lectern.h"
#include "app/Session.h"
#include "main/AppRunner.h"
#include "main/NodeReport.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/Clip.h"
#include "runtime/Stage.h"

namespace app::testing {

// A headless app made from a bundle folder (a fixture or the real one), started exactly as
// `lectern --headless` starts it: the behaviours registered, the library loaded, the host's
// services installed, the root constructed at t = 0 and the posted callbacks run. Each harness
// has its own store folder, removed when it ends.
//
//   AppHarness app(AppHarness::fixture("shell/reader"));
//   app.advance(500);
//   app.click("btnPlay");
class AppHarness {
  public:
    // A bundle under tests/app/fixtures (e.g. "shell/reader"), as the build copied it.
    static std::string fixture(const std::string& name) {
        return std::string(LECTERN_APP_FIXTURES_DIR) + "/" + name;
    }
    // The real bundle built from content/.
    static std::string realBundle() { return LECTERN_ASSETS_DIR; }
    static bool realBundleBuilt() {
        return std::filesystem::exists(std::string(LECTERN_ASSETS_DIR) + "/library.json");
    }

    // `tweak` adjusts the headless services (platform kind, --set keys) before the host is made.
    explicit AppHarness(const std::string& bundleDir,
                        const std::function<void(platform::HeadlessConfig&)>& tweak = {}) {
        static std::atomic<int> serial{0};
        _dataDir = std::filesystem::temp_directory_path() /
                   ("lectern-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        std::filesystem::remove_all(_dataDir);
        std::filesystem::create_directories(_dataDir);
        platform::HeadlessConfig config;
        config.seed = 1;
        config.dataDir = _dataDir.string();
        _runner = std::make_unique<lectern::AppRunner>(bundleDir);
        config.bundle = _runner->library().bundlePtr();
        if (tweak) tweak(config);
        _host = std::make_unique<platform::HeadlessHost>(
            config, platform::HeadlessAudio::durationsOf(_runner->library()),
            _runner->library().sounds());
        _host->attach(_runner->stage());
        _runner->start(_host->services());
        _host->runPosted();
    }
    ~AppHarness() {
        _runner.reset();  // the tree before the services it may call while dying
        _host.reset();
        std::error_code ignored;
        std::filesystem::remove_all(_dataDir, ignored);
    }
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    platform::HeadlessHost& host() { return *_host; }
    rt::Stage& stage() { return _runner->stage(); }
    const rt::Library& library() const { return _runner->library(); }
    Lectern* lectern() const { return _runner->session().getInstance(); }
    // The app's own session: its settings, flags and services, apart from every other app's.
    app::Session& session() const { return _runner->session(); }
    app::StateSnapshot state() const { return app::snapshot(_runner->stage()); }
    double now() const { return _host->now(); }
    // The app's own data folder (its store file lives here).
    std::string dataDir() const { return _dataDir.string(); }

    // Virtual time: due timers fire in order, a displayed frame every 1000/60 ms.
    void advance(double ms) { _host->advance(ms); }
    void frames(int n) { _host->frames(n); }

    // The node at a path of instance names ("mcCon.clip", "#2" for an unnamed child); null when
    // there is none.
    rt::Node* node(const std::string& path) const {
        return lectern::findNode(_runner->stage(), path);
    }
    template <class T>
    T* at(const std::string& path) const {
        return dynamic_cast<T*>(node(path));
    }
    rt::Clip* clip(const std::string& path) const { return at<rt::Clip>(path); }
    // Whether the node exists and it and its ancestors are visible.
    bool shown(const std::string& path) const {
        rt::Node* n = node(path);
        return n && lectern::shownOnStage(*n);
    }

    // Pointer input in design units, each event run to completion.
    void down(double x, double y) { _host->pointerDown(x, y); }
    void move(double x, double y) { _host->pointerMove(x, y); }
    void up(double x, double y) { _host->pointerUp(x, y); }
    void tapAt(double x, double y) {
        down(x, y);
        up(x, y);
    }
    // Down at 1, `steps` moves one displayed frame apart, up at 2 (the driver's `swipe`).
    void swipe(double x1, double y1, double x2, double y2, int steps = 6) {
        down(x1, y1);
        for (int i = 1; i <= steps; ++i) {
            frames(1);
            double f = static_cast<double>(i) / steps;
            move(x1 + (x2 - x1) * f, y1 + (y2 - y1) * f);
        }
        up(x2, y2);
    }
    // The centre of the visible node at `path` on the display; throws when it is absent or hidden.
    rt::Point centre(const std::string& path) const {
        rt::Node* n = node(path);
        if (!n) throw std::runtime_error("no node at '" + path + "'");
        if (!lectern::shownOnStage(*n)) throw std::runtime_error("'" + path + "' is not visible");
        rt::Rect b = n->stageBounds();
        return {b.x + b.w / 2, b.y + b.h / 2};
    }
    // A tap at the centre of the visible node at `path` (the driver's `click`).
    void click(const std::string& path) {
        rt::Point c = centre(path);
        tapAt(c.x, c.y);
    }
    void key(int charCode) { _host->key(charCode); }
    void namedKey(const std::string& name) { _host->namedKey(name); }
    void wheel(double x, double y, double notches) { _host->wheel(x, y, notches); }
    void type(const std::string& text) { _host->type(text); }

    // Audio calls since the previous call.
    std::vector<platform::SoundEvent> takeSounds() { return _host->recorder().takeSounds(); }
    // Debug log lines since the previous call.
    std::vector<std::string> takeLog() { return _host->recorder().takeLog(); }

  private:
    std::filesystem::path _dataDir;
    std::unique_ptr<platform::HeadlessHost> _host;
    std::unique_ptr<lectern::AppRunner> _runner;
};

}  // namespace app::testing
