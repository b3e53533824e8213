#pragma once
#include "main/ScriptHost.h"
#include "platform/sdl/SdlHost.h"

namespace lectern {

// The automation commands against the real window, on the real clock: `wait` lets real time
// pass with the window live (timers, frames, real input), and the pointer and key commands are
// events like the window's own.
class SdlScriptHost : public ScriptHost {
  public:
    explicit SdlScriptHost(platform::sdl::SdlHost& host) : _host(host) {}

    rt::Stage& stage() override { return _host.stage(); }
    double now() const override { return _host.now(); }
    void advance(double ms) override;
    void frames(int n) override;
    void pointerDown(double x, double y) override { _host.pointerDown(x, y); }
    void pointerMove(double x, double y) override { _host.pointerMove(x, y); }
    void pointerUp(double x, double y) override { _host.pointerUp(x, y); }
    void key(int charCode) override { _host.key(charCode); }
    void type(const std::string& utf8) override { _host.type(utf8); }
    void namedKey(const std::string& name) override { _host.namedKey(name); }
    void background() override { _host.background(); }
    void foreground() override { _host.foreground(); }
    void lowMemory() override { _host.lowMemory(); }
    bool inBackground() override { return _host.inBackground(); }
    bool textInput() override {
        _host.syncTextInput();
        return _host.textInput();
    }

    SoundReport takeSounds() override;
    std::vector<ExternalEvent> takeOpened() override;
    std::vector<std::string> takeLog() override;
    std::optional<std::string> storeFile() override;
    bool shot(const std::string& file, std::string& error) override;
    RunStats stats() override;
    bool exitRequested() const override { return _host.ended(); }
    void quit() override { _host.end(); }

  private:
    platform::sdl::SdlHost& _host;
};

// Opens the script of `--script FILE|-` for reading: its file descriptor, -1 when it cannot be
// read.
int openScript(const std::string& path);
// Obeys the script from `fd` against the open window; the process exit code.
int runWindowScript(platform::sdl::SdlHost& host, int fd);

}  // namespace lectern
