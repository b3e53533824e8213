#pragma once
#include <SDL.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace platform::sdl {

// The microphone through SDL's capture device: asked for one channel of 16-bit samples, at
// whatever rate the device prefers. The device is open only between start() and stop(), so a
// phone shows its recording indicator only while the grown-up records.
class SdlCapture : public Capture {
  public:
    explicit SdlCapture(Log& log) : _log(log) {}
    ~SdlCapture() override;
    SdlCapture(const SdlCapture&) = delete;
    SdlCapture& operator=(const SdlCapture&) = delete;

    bool available() const override;
    bool start(std::string& why) override;
    void stop() override;
    std::vector<int16_t> take() override;
    int rate() const override { return _rate; }

  private:
    static void gather(void* self, Uint8* stream, int len);

    Log& _log;
    SDL_AudioDeviceID _device = 0;
    int _rate = 0;
    std::mutex _mutex;  // the device's thread fills _pending, the UI thread takes it
    std::vector<int16_t> _pending;
};

}  // namespace platform::sdl
