#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace platform::sdl {

namespace {
constexpr int kRate = 48000;
// 512 frames at 48 kHz is one mixer pass every 10.7 ms. A child taps and expects to hear the
// sound at once: from the tap to the first mixed sample must stay under about 15 ms, and a
// recording started between passes waits for the next one, so the buffer has to be shorter than
// that. Smaller buffers wake the audio thread more often and underrun on busy machines.
constexpr int kBufferFrames = 512;
// Enough for the longest overlap the app makes (a stop-all always comes before a new segment)
// with room for the drill's feedback sounds.
constexpr int kChannels = 16;
}  // namespace

SdlAudio::SdlAudio(const std::map<std::string, rt::SoundFile>& sounds,
                   std::shared_ptr<const rt::ByteSource> bundle, Log& log, Recorder* recorder)
    : _sounds(sounds), _bundle(std::move(bundle)), _log(log), _recorder(recorder) {}

SdlAudio::~SdlAudio() {
    if (_open) {
        Mix_HaltChannel(-1);
        for (auto& [id, c] : _chunks)
            if (c) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    if (_mixInit) Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::tryOpen(std::string& reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        reason = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool SdlAudio::open() {
    _mixInit = (Mix_Init(MIX_INIT_OPUS) & MIX_INIT_OPUS) != 0;
    if (!_mixInit) _log.line(std::string("audio: no Opus decoder: ") + Mix_GetError());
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
    _channelSound.assign(kChannels, {});
    return true;
}

Mix_Chunk* SdlAudio::chunk(const std::string& soundId) {
    if (auto it = _chunks.find(soundId); it != _chunks.end()) return it->second;
    Mix_Chunk* c = nullptr;
    auto file = _sounds.find(soundId);
    if (file == _sounds.end()) {
        _log.line("audio: no recording named " + soundId);
    } else {
        // The mixer decodes the whole recording at once, so the bytes are needed only here.
        auto bytes = _bundle ? _bundle->read(file->second.file) : std::nullopt;
        if (!bytes) {
            _log.line("audio: cannot read " + file->second.file);
        } else {
            c = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())),
                               1);
            if (!c) _log.line("audio: cannot decode " + file->second.file + ": " + Mix_GetError());
            ++_decodes;
            if (c) _bytes += c->alen;
        }
    }
    _chunks[soundId] = c;
    return c;
}

int SdlAudio::play(const std::string& soundId) {
    if (_recorder) _recorder->sound(SoundEvent::Kind::Play, soundId);
    if (!_open) return -1;
    Mix_Chunk* c = chunk(soundId);
    if (!c) return -1;
    int channel = Mix_PlayChannel(-1, c, 0);
    if (channel < 0) {
        _log.line("audio: no free channel for " + soundId);
        return -1;
    }
    if (channel >= static_cast<int>(_channelSound.size())) _channelSound.resize(channel + 1);
    _channelSound[channel] = soundId;
    return channel;
}

void SdlAudio::stop(int channel) {
    if (channel < 0 || channel >= static_cast<int>(_channelSound.size())) return;
    if (_recorder) _recorder->sound(SoundEvent::Kind::Stop, _channelSound[channel]);
    if (_open) Mix_HaltChannel(channel);
}

void SdlAudio::stopAll() {
    if (_recorder) _recorder->sound(SoundEvent::Kind::StopAll, {});
    if (_open) Mix_HaltChannel(-1);
}

void SdlAudio::releaseMemory() {
    for (auto it = _chunks.begin(); it != _chunks.end();) {
        bool sounding = false;
        if (_open && it->second)
            for (int ch = 0; ch < static_cast<int>(_channelSound.size()); ++ch)
                sounding = sounding || (Mix_Playing(ch) && Mix_GetChunk(ch) == it->second);
        if (sounding) {
            ++it;
            continue;
        }
        if (it->second) Mix_FreeChunk(it->second);
        it = _chunks.erase(it);
    }
}

std::vector<std::string> SdlAudio::playing() const {
    std::vector<std::string> ids;
    if (!_open) return ids;
    for (size_t ch = 0; ch < _channelSound.size(); ++ch)
        if (!_channelSound[ch].empty() && Mix_Playing(static_cast<int>(ch)))
            ids.push_back(_channelSound[ch]);
    return ids;
}

}  // namespace platform::sdl
