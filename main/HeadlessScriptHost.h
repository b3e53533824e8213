#pragma once
#include "main/CoreScriptHost.h"
#include "platform/headless/HeadlessHost.h"

namespace lectern {

// The automation commands on the headless host: virtual time, recorded services.
class HeadlessScriptHost : public CoreScriptHost {
  public:
    // `background`: the bundle's stage colour, under the tree in screenshots.
    HeadlessScriptHost(platform::HeadlessHost& host, rt::Color background)
        : CoreScriptHost(host, host.recorder(), background), _host(host) {}

    rt::Stage& stage() override { return *_host.stage(); }
    double now() const override { return _host.now(); }
    void advance(double ms) override { _host.advance(ms); }
    void frames(int n) override { _host.frames(n); }
    std::optional<std::string> storeFile() override;
    bool exitRequested() const override { return _quit || _host.device().exitRequested(); }
    void quit() override { _quit = true; }

  protected:
    std::vector<std::string> playing() override;
    void settle() override;

  private:
    platform::HeadlessHost& _host;
    // Once set it stays set.
    bool _quit = false;
};

}  // namespace lectern
