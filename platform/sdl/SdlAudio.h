#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/common/SoundCache.h"
#include "runtime/Library.h"

struct Mix_Chunk;

namespace platform::sdl {

// Sound output through SDL_mixer, asked for mono at 48 kHz and fed in whatever format the device
// opened at. The recordings are decoded by the sound cache
// (those of the page shown ahead, off the UI thread; the others on their first play) and played
// from its memory; start-up reads no sound files.
class SdlAudio : public Audio {
  public:
    SdlAudio(const std::map<std::string, rt::SoundFile>& sounds,
             std::shared_ptr<const rt::ByteSource> bundle, Log& log);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the sound device, or SDL's dummy device when there is none; false only when not even
    // that opens, and then every play returns -1.
    bool open();

    int play(const std::string& soundId) override;
    void stop(int channel) override;
    void stopAll() override;
    bool isPlaying(int channel) const override;
    void prepare(const std::vector<std::string>& soundIds) override { _decoded.prepare(soundIds); }
    void releaseMemory() override;
    uint64_t decodedBytes() const override { return _decoded.bytes(); }
    uint64_t decodes() const override { return _decoded.decodes(); }
    void settle() { _decoded.settle(); }
    // The format the recordings are decoded to: the one the device opened at.
    SoundFormat format() const { return _decoded.format(); }

    // The grown-up's recording of `soundId` plays instead of the book's (null: the book's again).
    void useOwnVoice(const std::string& soundId, std::shared_ptr<const std::string> opus) {
        _decoded.setOwnVoice(soundId, std::move(opus));
    }

    // The recordings on channels that are still sounding.
    std::vector<std::string> playing() const;

  private:
    bool tryOpen(std::string& reason);
    // Lets go of what finished channels played.
    void releaseFinished();

    const std::map<std::string, rt::SoundFile>& _sounds;
    Log& _log;
    bool _open = false;
    SoundCache _decoded;
    // What each channel plays: the chunk points into the decoded samples, held until the
    // channel is done with them.
    struct Voice {
        std::string id;
        Mix_Chunk* chunk = nullptr;
        std::shared_ptr<const DecodedSound> sound;
    };
    std::vector<Voice> _voices;
    std::set<std::string> _undecodable;  // logged once
};

}  // namespace platform::sdl
