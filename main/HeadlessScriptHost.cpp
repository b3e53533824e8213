/*
 * Answers the script questions that take more than one plain call on the headless host: sounds,
 * counts, the store file and a screenshot.
 */
#include "main/HeadlessScriptHost.h"

#include "platform/common/StoreFile.h"
#include "runtime/Stage.h"
#include "runtime/render/Renderer.h"

namespace lectern {

SoundReport HeadlessScriptHost::takeSounds() {
    SoundReport report;
    report.playing = _host.audio().playing();
    report.events = _host.recorder().takeSounds();
    return report;
}

std::optional<std::string> HeadlessScriptHost::storeFile() {
    return platform::appStoreFile(_host.store());
}

RunStats HeadlessScriptHost::stats() {
    // Must come before the return below: read first, decodedBytes() and decodes() could miss
    // recordings still being decoded.
    _host.audio().settle();
    const rt::Stage& stage = *_host.stage();
    return {stage.frameCount(), stage.draws(), _host.audio().decodedBytes(),
            _host.audio().decodes()};
}

// One design unit a pixel: the screenshot is the design area itself, whatever a window would do.
bool HeadlessScriptHost::shot(const std::string& file, std::string& error) {
    rt::Image image = rt::render::renderStage(*_host.stage(), 1.0, _background);
    if (image.writePng(file)) return true;
    // Set only on failure; a successful shot leaves the caller's text untouched.
    error = "cannot write '" + file + "'";
    return false;
}

}  // namespace lectern
