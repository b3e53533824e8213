/*
 * Stands in for a microphone by handing out a WAV file's samples at the pace of the clock it is
 * given. A start loads the file if needed and marks the time; each take then returns the samples
 * that have come due since the last one. Sound is mixed down to one channel on loading, and
 * silence follows once the recording has run out.
 */
#include "platform/headless/HeadlessCapture.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {

namespace {

// Reads from the highest byte down, whatever the host's byte order: 0x44 0xAC gives 0xAC44, or
// 44100. The caller makes sure the bytes are there.
uint32_t little(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

std::optional<WavSound> readWav(const std::string& bytes) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    // Zero until a format chunk is read; a data chunk met before that is skipped.
    int channels = 0, rate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        size_t size = little(bytes, at + 4, 4);
        size_t body = at + 8;
        // A chunk that claims more than the file holds is cut to what is left. The loop condition
        // keeps body within the file, so the subtraction cannot wrap.
        if (size > bytes.size() - body) size = bytes.size() - body;
        if (id == "fmt " && size >= 16) {
            uint32_t format = little(bytes, body, 2), bits = little(bytes, body + 14, 2);
            // 0xFFFE is the extensible header, which plain 16-bit files from some tools carry.
            if ((format != 1 && format != 0xFFFE) || bits != 16) return std::nullopt;
            channels = static_cast<int>(little(bytes, body + 2, 2));
            rate = static_cast<int>(little(bytes, body + 4, 4));
        } else if (id == "data" && channels > 0 && rate > 0) {
            WavSound out{rate, {}};
            // Bytes that do not fill a whole frame are dropped: 10 bytes of stereo give 2 frames.
            size_t frames = size / (2 * static_cast<size_t>(channels));
            out.samples.resize(frames);
            for (size_t f = 0; f < frames; ++f) {
                int sum = 0;
                for (int c = 0; c < channels; ++c) {
                    int16_t s = 0;
                    std::memcpy(&s, bytes.data() + body + (f * channels + c) * 2, 2);
                    sum += s;
                }
                out.samples[f] = static_cast<int16_t>(sum / channels);
            }
            return out;
        }
        // Chunks are padded to an even length, so a body of 5 bytes moves on by 6.
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

HeadlessCapture::HeadlessCapture(std::string file, std::function<double()> now)
    : _file(std::move(file)), _now(std::move(now)) {}

bool HeadlessCapture::start(std::string& why) {
    if (_file.empty()) {
        why = "no capture device";
        return false;
    }
    // A file once read is kept, so a later start replays it from the beginning without reading it
    // again.
    if (!_sound) {
        std::ifstream in(_file, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        _sound = readWav(bytes);
        if (!_sound || _sound->rate <= 0) {
            _sound.reset();
            why = "the capture file is not a 16-bit WAV: " + _file;
            return false;
        }
    }
    _running = true;
    _startedAt = _now();
    _handed = 0;
    return true;
}

std::vector<int16_t> HeadlessCapture::take() {
    if (!_running || !_sound) return {};
    // Counted from the start, not from the last take, so rounding does not add up: at 44100 Hz ten
    // takes 1 ms apart give 441 samples in all, not ten times 44.
    auto due = static_cast<uint64_t>(std::floor((_now() - _startedAt) * _sound->rate / 1000.0));
    std::vector<int16_t> out;
    // Also keeps the unsigned subtraction below from wrapping.
    if (due <= _handed) return out;
    out.reserve(due - _handed);
    for (uint64_t i = _handed; i < due; ++i)
        out.push_back(i < _sound->samples.size() ? _sound->samples[i] : int16_t{0});
    _handed = due;
    return out;
}

}  // namespace platform
