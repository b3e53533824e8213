#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace platform {

// One voice read from a WAV file: 16-bit PCM, its channels folded into one.
struct WavSound {
    int rate = 0;
    std::vector<int16_t> samples;
};
// Null when the bytes are not a 16-bit PCM WAV.
std::optional<WavSound> readWav(const std::string& bytes);

// A microphone on the virtual clock, fed from a WAV file: from start() on, the file's samples
// arrive as the clock moves, and silence once the file has run out, as a real device keeps
// delivering after the speaker has stopped. Without a file there is no device.
class HeadlessCapture : public Capture {
  public:
    // `now`: the virtual clock in ms.
    HeadlessCapture(std::string file, std::function<double()> now);

    bool available() const override { return !_file.empty(); }
    bool start(std::string& why) override;
    void stop() override { _running = false; }
    std::vector<int16_t> take() override;
    int rate() const override { return _sound ? _sound->rate : 0; }

  private:
    std::string _file;
    std::function<double()> _now;
    std::optional<WavSound> _sound;
    bool _running = false;
    double _startedAt = 0;
    uint64_t _handed = 0;  // samples taken since the start
};

}  // namespace platform
