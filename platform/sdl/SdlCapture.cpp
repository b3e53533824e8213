#include "platform/sdl/SdlCapture.h"

#include <cstring>

namespace platform::sdl {

namespace {
constexpr int kAskedRate = 48000;
}

SdlCapture::~SdlCapture() { stop(); }

bool SdlCapture::available() const {
    // The sound output has brought the audio subsystem up by the time the app asks; without it
    // there is no device to ask about.
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return false;
    return SDL_GetNumAudioDevices(1) > 0;
}

bool SdlCapture::start(std::string& why) {
    if (_device != 0) return true;
    SDL_AudioSpec want{}, have{};
    want.freq = kAskedRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlCapture::gather;
    want.userdata = this;
    // The rate may change (the device's own is kept, the finish works at any rate); the format
    // and the single channel are SDL's to convert to.
    _device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (_device == 0) {
        why = std::string("the microphone cannot be opened (") + SDL_GetError() + ")";
        _log.line("capture: " + why);
        return false;
    }
    _rate = have.freq;
    {
        std::lock_guard lock(_mutex);
        _pending.clear();
    }
    SDL_PauseAudioDevice(_device, 0);
    _log.line("capture: recording at " + std::to_string(_rate) + " Hz");
    return true;
}

void SdlCapture::stop() {
    if (_device == 0) return;
    SDL_CloseAudioDevice(_device);
    _device = 0;
}

std::vector<int16_t> SdlCapture::take() {
    std::lock_guard lock(_mutex);
    std::vector<int16_t> out;
    out.swap(_pending);
    return out;
}

void SdlCapture::gather(void* self, Uint8* stream, int len) {
    auto* capture = static_cast<SdlCapture*>(self);
    size_t count = static_cast<size_t>(len) / sizeof(int16_t);
    std::lock_guard lock(capture->_mutex);
    size_t at = capture->_pending.size();
    capture->_pending.resize(at + count);
    std::memcpy(capture->_pending.data() + at, stream, count * sizeof(int16_t));
}

}  // namespace platform::sdl
