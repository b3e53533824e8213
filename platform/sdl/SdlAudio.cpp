#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform::sdl {

namespace {
// 512 frames at 48 kHz is one mixer pass every 10.7 ms. A child taps and expects to hear the
// sound at once: from the tap to the first mixed sample must stay under about 15 ms, and a
// recording started between passes waits for the next one, so the buffer has to be shorter than
// that. Smaller buffers wake the audio thread more often and underrun on busy machines.
constexpr int kBufferFrames = 512;
// Enough for the longest overlap the app makes (a stop-all always comes before a new segment)
// with room for the drill's feedback sounds.
constexpr int kChannels = 16;

// What the mixer asks the device for. A test sets LECTERN_TEST_AUDIO_ASK to RATExCHANNELS
// ("44100x2") so that SDL's disk driver, which opens exactly what is asked, stands in for a
// device at another format than ours.
SoundFormat askedFormat() {
    SoundFormat asked;
    if (const char* value = SDL_getenv("LECTERN_TEST_AUDIO_ASK")) {
        int rate = 0, channels = 0;
        if (SDL_sscanf(value, "%dx%d", &rate, &channels) == 2 && rate > 0 && channels > 0)
            asked = {rate, channels};
    }
    return asked;
}
}  // namespace

SdlAudio::SdlAudio(const std::map<std::string, rt::SoundFile>& sounds,
                   std::shared_ptr<const rt::ByteSource> bundle, Log& log)
    : _sounds(sounds), _log(log), _decoded(sounds, std::move(bundle), kOutputRate) {}

SdlAudio::~SdlAudio() {
    if (_open) {
        Mix_HaltChannel(-1);
        releaseFinished();
        Mix_CloseAudio();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::tryOpen(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    // One channel: the recordings are one voice, and mono samples take half the memory. The
    // device may still open at its own rate and channels (an iOS audio session at 44.1 kHz, a
    // stereo-only output), and the mixer then takes raw samples in that format only.
    const SoundFormat asked = askedFormat();
    if (Mix_OpenAudio(asked.rate, AUDIO_S16SYS, asked.channels, kBufferFrames) != 0) {
        reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS) {
        reason = "the device opened in a sample format other than 16-bit";
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    _decoded.setFormat({rate, channels});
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
    Mix_AllocateChannels(kChannels);
    _voices.assign(kChannels, {});
    return true;
}

void SdlAudio::releaseFinished() {
    for (size_t ch = 0; ch < _voices.size(); ++ch) {
        Voice& v = _voices[ch];
        if (!v.chunk || (_open && Mix_Playing(static_cast<int>(ch)))) continue;
        Mix_FreeChunk(v.chunk);
        v.chunk = nullptr;
        v.sound.reset();
    }
}

void SdlAudio::releaseMemory() {
    releaseFinished();
    _decoded.drop();
}

int SdlAudio::play(const std::string& soundId) {
    if (!_open) return -1;
    if (!_sounds.count(soundId)) {
        _log.line("audio: no recording named " + soundId);
        return -1;
    }
    releaseFinished();
    auto sound = _decoded.get(soundId);
    if (!sound || sound->samples.empty()) {
        if (_undecodable.insert(soundId).second)
            _log.line("audio: cannot decode " + _sounds.at(soundId).file);
        return -1;
    }
    // The chunk only points at the samples; the voice keeps them alive while it plays.
    Mix_Chunk* chunk =
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(sound->samples.data())),
                          static_cast<Uint32>(sound->bytes()));
    if (!chunk) return -1;
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        _log.line("audio: no free channel for " + soundId);
        Mix_FreeChunk(chunk);
        return -1;
    }
    if (channel >= static_cast<int>(_voices.size()))
        _voices.resize(static_cast<size_t>(channel) + 1);
    Voice& v = _voices[static_cast<size_t>(channel)];
    if (v.chunk) Mix_FreeChunk(v.chunk);
    v = {soundId, chunk, std::move(sound)};
    return channel;
}

void SdlAudio::stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(_voices.size())) return;
    if (_open) Mix_HaltChannel(channel);
}

void SdlAudio::stopAll() {
    if (_open) Mix_HaltChannel(-1);
}

bool SdlAudio::isPlaying(int channel) const {
    return _open && channel >= 0 && channel < static_cast<int>(_voices.size()) &&
           Mix_Playing(channel) != 0;
}

std::vector<std::string> SdlAudio::playing() const {
    std::vector<std::string> ids;
    if (!_open) return ids;
    for (size_t ch = 0; ch < _voices.size(); ++ch)
        if (!_voices[ch].id.empty() && Mix_Playing(static_cast<int>(ch)))
            ids.push_back(_voices[ch].id);
    return ids;
}

}  // namespace platform::sdl
