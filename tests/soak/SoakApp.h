#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "main/HeadlessScriptHost.h"
#include "tests/app/AppHarness.h"
#include "tests/soak/Observation.h"

namespace soak {

// The app under soak: the headless app started as `lectern --headless` starts it, on a data
// folder that outlives it (so a restart finds its bookmarks), spoken to only through the
// automation driver's commands.
class SoakApp {
  public:
    SoakApp(const std::string& assets, const std::string& dataDir, uint64_t seed);

    // One command line through the driver; `ended` is set when the app asked to end.
    std::string run(const std::string& line, bool& ended);
    // `state`, `store` and `sounds` as a script would ask for them, and the tree `dump` reports.
    Observation observe();

    // The store's file in the data folder, once the app has opened it.
    std::optional<std::string> storeFile() { return _script->storeFile(); }
    // The bookmark flags in a store file as `store` reports them: a list, or null.
    static Json storedFlags(const std::string& file);

    double now() const { return _app->now(); }
    // The app's own clock, which stands still while the app is in the background.
    double appNow() { return _app->stage().now(); }
    uint64_t framesShown() const { return _app->host().framesShown(); }

  private:
    Json ask(const std::string& line);

    std::unique_ptr<app::testing::AppHarness> _app;
    std::unique_ptr<lectern::HeadlessScriptHost> _script;
};

}  // namespace soak
