// Automation lines, run by the driver on the real primer started headless, the app kept from one
// input to the next as a long script keeps it. Every line that is not blank or a comment gets
// exactly one answer: one line of JSON, an object whose "ok" is true, or false with a one-line
// "error". Each command's virtual time is capped (a valid "wait 3600000" makes a thousand times
// more frames than the rest of a run) and screenshots go to one scratch file, not the input's.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>

#include "fuzz/FuzzCheck.h"
#include "main/Driver.h"
#include "main/HeadlessScriptHost.h"
#include "tests/app/AppHarness.h"

namespace {

using lectern::fuzz::require;
using Json = nlohmann::json;

constexpr double kMostMs = 1000;
constexpr int kMostFrames = 60;
constexpr int kMostLines = 16;

// The headless script host with each step's time capped, quitting kept to one input and
// screenshots sent to a scratch file.
class BoundedHost : public lectern::HeadlessScriptHost {
  public:
    BoundedHost(platform::HeadlessHost& host, rt::Color background)
        : HeadlessScriptHost(host, background),
          _shot(std::filesystem::temp_directory_path() /
                ("lectern-fuzz-shot-" + std::to_string(::getpid()) + ".png")) {}
    ~BoundedHost() override {
        std::error_code ignored;
        std::filesystem::remove(_shot, ignored);
    }
    BoundedHost(const BoundedHost&) = delete;
    BoundedHost& operator=(const BoundedHost&) = delete;

    void advance(double ms) override { HeadlessScriptHost::advance(std::min(ms, kMostMs)); }
    void frames(int n) override { HeadlessScriptHost::frames(std::min(n, kMostFrames)); }
    bool shot(const std::string&, std::string& error) override {
        return HeadlessScriptHost::shot(_shot.string(), error);
    }
    bool exitRequested() const override { return _quit || appEnded(); }
    void quit() override { _quit = true; }

    // The app asked to end (its exit control): only a new app goes on.
    bool appEnded() const { return HeadlessScriptHost::exitRequested(); }
    void nextInput() { _quit = false; }

  private:
    std::filesystem::path _shot;
    bool _quit = false;
};

struct Primer {
    std::unique_ptr<app::testing::AppHarness> app;
    std::unique_ptr<BoundedHost> host;
};

Primer& primer() {
    static Primer p;
    if (!p.app || p.host->appEnded()) {
        p.host.reset();
        p.app.reset();
        p.app = std::make_unique<app::testing::AppHarness>(app::testing::AppHarness::realBundle());
        p.host = std::make_unique<BoundedHost>(p.app->host(), p.app->library().background());
    }
    p.host->nextInput();
    // A script that left the app in the background would keep every later input from it.
    if (p.host->inBackground()) p.host->foreground();
    return p;
}

void checkAnswer(const std::string& line, const std::string& answer) {
    require(answer.find_first_of("\r\n") == std::string::npos, "an answer of more than one line");
    Json j = Json::parse(answer, nullptr, false);
    require(j.is_object(), "an answer that is not a JSON object: " + answer);
    auto ok = j.find("ok");
    require(ok != j.end() && ok->is_boolean(), "an answer without ok: " + answer);
    if (ok->get<bool>()) return;
    auto error = j.find("error");
    require(error != j.end() && error->is_string() && !error->get<std::string>().empty(),
            "a refusal without its error: " + answer);
    require(error->get<std::string>().find_first_of("\r\n") == std::string::npos,
            "an error of more than one line for: " + line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Primer& p = primer();
    std::istringstream in(lectern::fuzz::text(data, size));
    bool quit = false;
    int lines = 0;
    for (std::string line; !quit && lines < kMostLines && std::getline(in, line); ++lines) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!lectern::isCommand(line)) continue;
        checkAnswer(line, lectern::runCommand(*p.host, line, quit));
    }
    p.app->takeLog();
    p.app->takeSounds();
    p.host->takeOpened();
    return 0;
}
