#pragma once
#include <atomic>
#include <cstdint>
#include <optional>

namespace platform::sdl {

// How long the mixer takes from a play request to the first non-silent sample it mixes: the
// figure behind "the sound starts when the finger lifts". It watches every mixed buffer through
// SDL_mixer's post-mix hook, so it works on any driver, including the dummy and disk ones.
//
// A measurement starts from silence: arm() just before Mix_PlayChannel (or before the event that
// leads to it), then wait(). The time of the first audible sample is the moment its buffer was
// mixed plus its place in that buffer, because a sample late in a 512-frame buffer reaches the
// speaker up to one buffer later than the first. The mixer must be open (S16 samples, as
// SdlAudio opens it) for the probe's whole life; only one probe may exist at a time, since the
// hook has a single slot.
class SdlLatencyProbe {
  public:
    SdlLatencyProbe();
    ~SdlLatencyProbe();
    SdlLatencyProbe(const SdlLatencyProbe&) = delete;
    SdlLatencyProbe& operator=(const SdlLatencyProbe&) = delete;

    // Starts a measurement now; a measurement still waiting is dropped.
    void arm();
    // Blocks until the armed measurement has seen sound, at most `timeoutMs`; the latency in
    // milliseconds, or nothing on time-out or when nothing was armed.
    std::optional<double> wait(double timeoutMs);
    // Whether the last mixed buffer held any sound (for "stop silences it" checks).
    bool lastBufferAudible() const { return _lastAudible.load(); }
    // Buffers mixed since the probe was made.
    uint64_t buffersMixed() const { return _buffers.load(); }

  private:
    static void postMix(void* self, uint8_t* stream, int len);
    void onMix(const int16_t* samples, int count);

    int _rate = 48000;
    int _channels = 2;
    std::atomic<uint64_t> _armedAt{0};  // performance-counter ticks; 0: not armed
    std::atomic<int64_t> _latencyTicks{-1};
    std::atomic<bool> _lastAudible{false};
    std::atomic<uint64_t> _buffers{0};
};

}  // namespace platform::sdl
