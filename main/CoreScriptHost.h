#pragma once
#include "main/ScriptHost.h"
#include "platform/common/HostCore.h"
#include "platform/common/Recorder.h"
#include "runtime/Geometry.h"
#include "runtime/Stage.h"
#include "runtime/render/RenderContext.h"
#include "runtime/render/Renderer.h"

namespace lectern {

// The automation commands on a host core. Input, a phone's life, what the recorder kept,
// pictures and counts are the same on every host; the clock, the sounds still playing, the
// store's file and the end are each host's own.
class CoreScriptHost : public ScriptHost {
  public:
    // `paper`: the bundle's stage colour, under the tree in screenshots.
    CoreScriptHost(platform::HostCore& core, platform::Recorder& recorder, rt::Color paper)
        : _core(core), _recorder(recorder), _paper(paper) {}

    void pointerDown(double x, double y) override { _core.pointerDown(x, y); }
    void pointerMove(double x, double y) override { _core.pointerMove(x, y); }
    void pointerUp(double x, double y) override { _core.pointerUp(x, y); }
    void key(int charCode) override { _core.key(charCode); }
    void type(const std::string& utf8) override { _core.type(utf8); }
    void namedKey(const std::string& name) override { _core.namedKey(name); }
    void background() override { _core.background(); }
    void foreground() override { _core.foreground(); }
    void lowMemory() override { _core.lowMemory(); }
    bool inBackground() override { return _core.inBackground(); }
    bool textInput() override { return _core.takesText(); }

    SoundReport takeSounds() override { return {playing(), _recorder.takeSounds()}; }
    std::vector<ExternalEvent> takeOpened() override { return _recorder.takeExternal(); }
    std::vector<std::string> takeLog() override { return _recorder.takeLog(); }

    // One design unit a pixel: the screenshot is the design area itself, whatever a window
    // would do.
    bool shot(const std::string& file, std::string& error) override {
        rt::Image image = rt::render::renderStage(stage(), 1.0, _paper);
        if (image.writePng(file)) return true;
        error = "cannot write '" + file + "'";
        return false;
    }

    RunStats stats() override {
        settle();
        const rt::Stage& shown = stage();
        const platform::Audio& audio = *_core.services().audio;
        const rt::render::PixelCounts& pixels = shown.renderContext().pixels();
        return {shown.frameCount(), shown.draws(),       audio.decodedBytes(),
                audio.decodes(),    pixels.rasterised(), pixels.copied()};
    }

  protected:
    // The recordings sounding now.
    virtual std::vector<std::string> playing() = 0;
    // Finishes the work the counts depend on.
    virtual void settle() {}

  private:
    platform::HostCore& _core;
    platform::Recorder& _recorder;
    rt::Color _paper;
};

}  // namespace lectern
