#pragma once
#include "main/CoreScriptHost.h"
#include "platform/sdl/SdlHost.h"

namespace lectern {

// The automation commands against the real window, on the real clock: `wait` lets real time
// pass with the window live (timers, frames, real input), and the pointer and key commands are
// events like the window's own.
class SdlScriptHost : public CoreScriptHost {
  public:
    // `recorder`: what the decorator the host was made with keeps.
    SdlScriptHost(platform::sdl::SdlHost& host, platform::Recorder& recorder)
        : CoreScriptHost(host, recorder, host.library().background()), _host(host) {}

    rt::Stage& stage() override { return _host.stage(); }
    double now() const override { return _host.now(); }
    void advance(double ms) override;
    void frames(int n) override;
    bool textInput() override {
        _host.syncTextInput();
        return _host.textInput();
    }
    std::optional<std::string> storeFile() override;
    bool exitRequested() const override { return _host.ended(); }
    void quit() override { _host.end(); }

  protected:
    std::vector<std::string> playing() override;

  private:
    platform::sdl::SdlHost& _host;
};

// Opens the script of `--script FILE|-` for reading: its file descriptor, -1 when it cannot be
// read.
int openScript(const std::string& path);
// Obeys the script from `fd` against the open window, whose services `recorder` records; the
// process exit code.
int runWindowScript(platform::sdl::SdlHost& host, platform::Recorder& recorder, int fd);

}  // namespace lectern
