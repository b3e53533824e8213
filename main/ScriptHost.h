#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/Recorder.h"

namespace rt {
class Stage;
}

namespace lectern {

using SoundEvent = platform::SoundEvent;
using ExternalEvent = platform::ExternalEvent;

struct SoundReport {
    std::vector<std::string> playing;  // started, not stopped, duration not yet run out
    std::vector<SoundEvent> events;    // since the previous report
};

struct RunStats {
    uint64_t frames = 0;      // displayed frames since start
    uint64_t draws = 0;       // of which drawn
    uint64_t audioBytes = 0;  // decoded sound held now
    uint64_t decodes = 0;     // recordings decoded since start
    uint64_t rasterised = 0;  // pixels the renderer rasterised since start
    uint64_t copied = 0;      // pixels the renderer copied since start
};

// What the automation driver needs of a running app. The headless host answers on its virtual
// clock; the window host answers on the real clock with real input. The driver only reads the
// display tree through stage(); every change goes through the host so that the host can run its
// posted callbacks and redraw after each step, exactly as it would for a real event.
class ScriptHost {
  public:
    virtual ~ScriptHost() = default;

    virtual rt::Stage& stage() = 0;

    // Milliseconds since the app was constructed (t = 0 at the first frame).
    virtual double now() const = 0;
    // Lets `ms` milliseconds pass: due timers fire in order, a displayed frame every frame time.
    virtual void advance(double ms) = 0;
    // Lets exactly `n` displayed frames happen (and the timers due on the way).
    virtual void frames(int n) = 0;

    // Input in design units / character codes; each is one event, run to completion.
    virtual void pointerDown(double x, double y) = 0;
    virtual void pointerMove(double x, double y) = 0;
    virtual void pointerUp(double x, double y) = 0;
    virtual void key(int charCode) = 0;
    virtual void type(const std::string& utf8) = 0;
    // A key without a character ("back", "escape", ...).
    virtual void namedKey(const std::string& name) = 0;

    // A phone's life: to the background, back to the foreground, memory running low.
    virtual void background() = 0;
    virtual void foreground() = 0;
    virtual void lowMemory() = 0;
    virtual bool inBackground() = 0;
    // Text input (a phone's on-screen keyboard) is on.
    virtual bool textInput() = 0;

    // Each take* returns what happened since the previous call of the same take*.
    virtual SoundReport takeSounds() = 0;
    virtual std::vector<ExternalEvent> takeOpened() = 0;
    virtual std::vector<std::string> takeLog() = 0;

    // The database file of the app's bookmark store, when one is known; the driver reads it
    // itself so that it reports what is on disk, not what is in memory.
    virtual std::optional<std::string> storeFile() = 0;

    // Writes a PNG of the display; on failure returns false with a one-line reason.
    virtual bool shot(const std::string& file, std::string& error) = 0;

    // Counts since start; pending work that they depend on (decoding) is finished first.
    virtual RunStats stats() = 0;

    // True once the app asked to end (the exit control) or quit() was called.
    virtual bool exitRequested() const = 0;
    virtual void quit() = 0;
};

}  // namespace lectern
