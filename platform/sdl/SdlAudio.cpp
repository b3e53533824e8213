#include "platform/sdl/SdlAudio.h"

#include <SDL.h>

#include <mutex>

namespace platform::sdl {

namespace {
// 512 frames at 48 kHz is one mixer pass every 10.7 ms. A child taps and expects to hear the
// sound at once: from the tap to the first mixed sample must stay under about 15 ms, and a
// recording started between passes waits for the next one, so the buffer has to be shorter than
// that. Smaller buffers wake the audio thread more often and underrun on busy machines.
constexpr int kBufferFrames = 512;
// Enough for the longest overlap the app makes (a stop-all always comes before a new segment)
// with room for the drill's feedback sounds.
constexpr size_t kChannels = 16;

std::mutex watcherMutex;
SdlAudio::MixWatcher watcher = nullptr;
void* watcherSelf = nullptr;

// Holds the audio thread out of the mixer while the UI thread changes what plays.
struct DeviceLock {
    explicit DeviceLock(uint32_t device) : _device(device) {
        if (_device) SDL_LockAudioDevice(_device);
    }
    ~DeviceLock() {
        if (_device) SDL_UnlockAudioDevice(_device);
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

  private:
    uint32_t _device;
};

}  // namespace

void SdlAudio::watchMixes(MixWatcher w, void* self) {
    std::lock_guard<std::mutex> lock(watcherMutex);
    watcher = w;
    watcherSelf = self;
}

SdlAudio::SdlAudio(const std::map<std::string, rt::SoundFile>& sounds,
                   std::shared_ptr<const rt::ByteSource> bundle, Log& log, Recorder* recorder)
    : _sounds(sounds),
      _log(log),
      _recorder(recorder),
      _decoded(sounds, std::move(bundle), kOutputRate),
      _mixer(kChannels),
      _voices(kChannels) {}

SdlAudio::~SdlAudio() {
    // Closing waits for a mix pass under way, so none runs on this object afterwards.
    if (_device) SDL_CloseAudioDevice(_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Runs on the audio thread with the device locked.
void SdlAudio::fill(void* self, uint8_t* stream, int len) {
    auto* samples = reinterpret_cast<int16_t*>(stream);
    const int count = len / static_cast<int>(sizeof(int16_t));
    static_cast<SdlAudio*>(self)->_mixer.mix(samples, static_cast<size_t>(count));
    std::lock_guard<std::mutex> lock(watcherMutex);
    if (watcher) watcher(watcherSelf, samples, count);
}

bool SdlAudio::tryOpen(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    // One channel: the recordings are one voice, and mono samples take half the memory. Nothing
    // of the format may change: SDL converts to whatever the device has.
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kBufferFrames;
    want.callback = &SdlAudio::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

bool SdlAudio::open() {
    std::string reason;
    if (!tryOpen(reason)) {
        // A machine without a sound device still runs the app; it is just silent.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string second;
        if (!tryOpen(second)) {
            _log.line("audio: no sound device (" + reason + "), and the silent one failed (" +
                      second + "); sound is off");
            return false;
        }
        _log.line("audio: no sound device (" + reason + "); running silent");
    }
    _open = true;
    return true;
}

void SdlAudio::releaseFinished() {
    DeviceLock lock(_device);
    _mixer.release();
}

void SdlAudio::releaseMemory() {
    releaseFinished();
    _decoded.drop();
}

int SdlAudio::play(const std::string& soundId) {
    if (_recorder) _recorder->sound(SoundEvent::Kind::Play, soundId);
    if (!_open) return -1;
    if (!_sounds.count(soundId)) {
        _log.line("audio: no recording named " + soundId);
        return -1;
    }
    auto sound = _decoded.get(soundId);
    if (!sound || sound->samples.empty()) {
        if (_undecodable.insert(soundId).second)
            _log.line("audio: cannot decode " + _sounds.at(soundId).file);
        return -1;
    }
    int channel = -1;
    {
        DeviceLock lock(_device);
        _mixer.release();
        channel = _mixer.start(std::move(sound));
    }
    if (channel < 0) {
        _log.line("audio: no free channel for " + soundId);
        return -1;
    }
    _voices[static_cast<size_t>(channel)] = soundId;
    return channel;
}

void SdlAudio::stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(_voices.size())) return;
    if (_recorder) _recorder->sound(SoundEvent::Kind::Stop, _voices[static_cast<size_t>(channel)]);
    DeviceLock lock(_device);
    _mixer.halt(channel);
}

void SdlAudio::stopAll() {
    if (_recorder) _recorder->sound(SoundEvent::Kind::StopAll, {});
    DeviceLock lock(_device);
    _mixer.haltAll();
}

bool SdlAudio::isPlaying(int channel) const {
    if (!_open) return false;
    DeviceLock lock(_device);
    return _mixer.playing(channel);
}

std::vector<std::string> SdlAudio::playing() const {
    std::vector<std::string> ids;
    if (!_open) return ids;
    DeviceLock lock(_device);
    for (size_t ch = 0; ch < _voices.size(); ++ch)
        if (!_voices[ch].empty() && _mixer.playing(static_cast<int>(ch)))
            ids.push_back(_voices[ch]);
    return ids;
}

}  // namespace platform::sdl
