#include "main/SdlScriptHost.h"

#include <fcntl.h>
#include <unistd.h>

#include <iostream>

#include "main/Driver.h"
#include "platform/common/StoreFile.h"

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

std::optional<std::string> SdlScriptHost::storeFile() {
    return platform::appStoreFile(_host.store());
}

std::vector<std::string> SdlScriptHost::playing() { return _host.audio().playing(); }

int openScript(const std::string& path) {
    return path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY);
}

int runWindowScript(platform::sdl::SdlHost& host, platform::Recorder& recorder, int fd) {
    std::unique_ptr<std::streambuf> input = host.scriptInput(fd);
    if (!input) {
        std::cerr << "lectern: option --script: this platform reads no scripts\n";
        return 2;
    }
    SdlScriptHost scriptHost(host, recorder);
    std::istream in(input.get());
    // While it waits for a line the window runs on; a fault the app throws then must reach the
    // caller, not end the script as if its input had ended.
    in.exceptions(std::ios::badbit);
    std::ios::sync_with_stdio(false);
    return runScript(scriptHost, in, std::cout);
}

}  // namespace lectern
