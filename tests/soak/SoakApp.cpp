/*
 * Runs one headless app and passes command lines to it through a script host built on that app's
 * host. An observation is put together from three queries and the node tree read straight from the
 * stage, while stored flags are read from the file on disk and need no running app.
 */
#include "tests/soak/SoakApp.h"

#include <stdexcept>

#include "main/Driver.h"
#include "main/NodeReport.h"
#include "platform/common/SqliteStore.h"

namespace soak {

SoakApp::SoakApp(const std::string& assets, const std::string& dataDir, uint64_t seed) {
    _app =
        std::make_unique<app::testing::AppHarness>(assets, [&](platform::HeadlessConfig& config) {
            config.dataDir = dataDir;
            config.seed = seed;
        });
    _script =
        std::make_unique<lectern::HeadlessScriptHost>(_app->host(), _app->library().background());
}

std::string SoakApp::run(const std::string& line, bool& ended) {
    ended = false;
    return lectern::runCommand(*_script, line, ended);
}

// Absent text, a non-list and a list with a non-boolean entry all give null, as does broken JSON,
// which parses to a discarded value here instead of throwing. An empty list stays a list.
Json SoakApp::storedFlags(const std::string& file) {
    std::optional<std::string> text = platform::SqliteStore::readFromDisk(file, "arrBookMe");
    Json flags = text ? Json::parse(*text, nullptr, false) : Json();
    if (!flags.is_array()) return nullptr;
    for (const Json& f : flags)
        if (!f.is_boolean()) return nullptr;
    return flags;
}

Json SoakApp::ask(const std::string& line) {
    bool ended = false;
    Json answer = Json::parse(lectern::runCommand(*_script, line, ended), nullptr, false);
    // The exception passes through SoakRun::run and ends the run, so no rule is checked against a
    // partial observation.
    if (!answer.is_object() || answer.value("ok", false) != true)
        throw std::runtime_error("the driver did not answer '" + line + "': " + answer.dump());
    return answer;
}

Observation SoakApp::observe() {
    Observation o;
    o.state = ask("state");
    // The driver's `dump` answer is this same report; taken here without its text form, which
    // would cost more than the event it follows.
    if (const rt::Node* root = _app->stage().root()) o.tree = lectern::describeNode(*root, true);
    o.store = ask("store");
    o.sounds = ask("sounds");
    return o;
}

}  // namespace soak
