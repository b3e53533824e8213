#include "platform/sdl/SdlLatencyProbe.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform::sdl {

SdlLatencyProbe::SdlLatencyProbe() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) != 0) {
        _rate = rate;
        _channels = channels;
    }
    Mix_SetPostMix(&SdlLatencyProbe::postMix, this);
}

SdlLatencyProbe::~SdlLatencyProbe() {
    // Mix_SetPostMix takes the audio lock, so no mix pass still runs on this object afterwards.
    Mix_SetPostMix(nullptr, nullptr);
}

void SdlLatencyProbe::arm() {
    _latencyTicks.store(-1);
    uint64_t now = SDL_GetPerformanceCounter();
    _armedAt.store(now == 0 ? 1 : now);
}

std::optional<double> SdlLatencyProbe::wait(double timeoutMs) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const uint64_t start = SDL_GetPerformanceCounter();
    for (;;) {
        int64_t ticks = _latencyTicks.load();
        if (ticks >= 0) return static_cast<double>(ticks) * 1000.0 / freq;
        if (_armedAt.load() == 0) {
            // The mix pass may have finished the measurement between the two reads.
            ticks = _latencyTicks.load();
            if (ticks >= 0) return static_cast<double>(ticks) * 1000.0 / freq;
            return std::nullopt;
        }
        if (static_cast<double>(SDL_GetPerformanceCounter() - start) * 1000.0 / freq >= timeoutMs)
            return std::nullopt;
        // Well under the 10.7 ms between mix passes, so the wait adds nothing to the figure.
        SDL_Delay(1);
    }
}

void SdlLatencyProbe::postMix(void* self, uint8_t* stream, int len) {
    static_cast<SdlLatencyProbe*>(self)->onMix(reinterpret_cast<const int16_t*>(stream),
                                               len / static_cast<int>(sizeof(int16_t)));
}

// Runs on the audio thread with the audio lock held.
void SdlLatencyProbe::onMix(const int16_t* samples, int count) {
    const uint64_t mixedAt = SDL_GetPerformanceCounter();
    _buffers.fetch_add(1);
    int first = -1;
    for (int i = 0; i < count; ++i) {
        if (samples[i] != 0) {
            first = i;
            break;
        }
    }
    _lastAudible.store(first >= 0);
    uint64_t armedAt = _armedAt.load();
    if (first < 0 || armedAt == 0 || mixedAt < armedAt) return;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const int frame = first / (_channels > 0 ? _channels : 1);
    const auto offset = static_cast<uint64_t>(static_cast<double>(frame) * freq / _rate);
    _latencyTicks.store(static_cast<int64_t>(mixedAt - armedAt + offset));
    _armedAt.store(0);
}

}  // namespace platform::sdl
