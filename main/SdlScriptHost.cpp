#include "main/SdlScriptHost.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "main/Driver.h"
#include "platform/common/StoreFile.h"
#include "platform/desktop/DesktopScriptInput.h"
#include "runtime/Stage.h"
#include "runtime/render/Renderer.h"

namespace lectern {

void SdlScriptHost::advance(double ms) {
    const double until = _host.now() + ms;
    _host.runUntil([&] { return _host.now() >= until; }, until);
}

void SdlScriptHost::frames(int n) {
    if (n <= 0) return;
    const uint64_t until = _host.framesShown() + static_cast<uint64_t>(n);
    _host.forceFrames(n);
    _host.runUntil([&] { return _host.framesShown() >= until; });
}

SoundReport SdlScriptHost::takeSounds() {
    SoundReport report;
    report.playing = _host.audio().playing();
    if (auto* r = _host.recorder()) report.events = r->takeSounds();
    return report;
}

std::vector<ExternalEvent> SdlScriptHost::takeOpened() {
    auto* r = _host.recorder();
    return r ? r->takeExternal() : std::vector<ExternalEvent>{};
}

std::vector<std::string> SdlScriptHost::takeLog() {
    auto* r = _host.recorder();
    return r ? r->takeLog() : std::vector<std::string>{};
}

std::optional<std::string> SdlScriptHost::storeFile() {
    return platform::appStoreFile(_host.store());
}

RunStats SdlScriptHost::stats() {
    const rt::Stage& stage = _host.stage();
    return {stage.frameCount(), stage.draws(), _host.audio().decodedBytes(),
            _host.audio().decodes()};
}

// The display in design units, as the headless host writes it, so that a script's pictures do
// not depend on the size the window happens to have.
bool SdlScriptHost::shot(const std::string& file, std::string& error) {
    rt::Image image = rt::render::renderStage(_host.stage(), 1.0, _host.library().background());
    if (!image.writePng(file)) {
        error = "cannot write '" + file + "'";
        return false;
    }
    return true;
}

int openScript(const std::string& path) {
    return path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY);
}

int runWindowScript(platform::sdl::SdlHost& host, int fd) {
    SdlScriptHost scriptHost(host);
    platform::desktop::DesktopScriptInput input(fd, host);
    std::istream in(&input);
    // While it waits for a line the window runs on; a fault the app throws then must reach the
    // caller, not end the script as if its input had ended.
    in.exceptions(std::ios::badbit);
    std::ios::sync_with_stdio(false);
    return runScript(scriptHost, in, std::cout);
}

}  // namespace lectern
