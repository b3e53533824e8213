/*
 * Lets a script drive the headless host through the ScriptHost interface. Nearly every command is
 * handed straight to the host, which holds the clock, the stage and the recorded services; this
 * class adds just a background colour and a quit flag. Questions that need several host calls are
 * answered in the source file.
 */
#pragma once
#include "main/ScriptHost.h"
#include "platform/headless/HeadlessHost.h"
#include "runtime/Geometry.h"

namespace lectern {

// The automation commands on the headless host: virtual time, recorded services.
class HeadlessScriptHost : public ScriptHost {
  public:
    // `background`: the bundle's stage colour, under the tree in screenshots.
    HeadlessScriptHost(platform::HeadlessHost& host, rt::Color background)
        : _host(host), _background(background) {}

    // Dereferences the host's stage pointer, so a stage must be attached to the host before the
    // first command that touches the display.
    rt::Stage& stage() override { return *_host.stage(); }
    double now() const override { return _host.now(); }
    void advance(double ms) override { _host.advance(ms); }
    void frames(int n) override { _host.frames(n); }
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
    bool textInput() override { return _host.textInput(); }

    SoundReport takeSounds() override;
    std::vector<ExternalEvent> takeOpened() override { return _host.recorder().takeExternal(); }
    std::vector<std::string> takeLog() override { return _host.recorder().takeLog(); }
    std::optional<std::string> storeFile() override;
    bool shot(const std::string& file, std::string& error) override;
    RunStats stats() override;
    // Two sources end a run: the script's own quit() and an exit the app asked of the device.
    bool exitRequested() const override { return _quit || _host.device().exitRequested(); }
    void quit() override { _quit = true; }

  private:
    // Borrowed, not owned: the host must outlive this object.
    platform::HeadlessHost& _host;
    rt::Color _background;
    // Once set it stays set.
    bool _quit = false;
};

}  // namespace lectern
