#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/common/Recorder.h"
#include "platform/common/SoundCache.h"
#include "platform/common/VoiceMixer.h"
#include "runtime/Library.h"

namespace platform::sdl {

// Sound output through an SDL audio device, mono at 48 kHz (SDL converts to whatever the device
// has), mixed by the app itself. The recordings are decoded by the sound cache (those of the
// page shown ahead, off the UI thread; the others on their first play) and played from its
// memory; start-up reads no sound files.
class SdlAudio : public Audio {
  public:
    SdlAudio(const std::map<std::string, rt::SoundFile>& sounds,
             std::shared_ptr<const rt::ByteSource> bundle, Log& log, Recorder* recorder);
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

    // The recordings on channels that are still sounding.
    std::vector<std::string> playing() const;
    bool isOpen() const { return _open; }

    // Something that sees every mixed buffer (mono 16-bit samples at kOutputRate) on the audio
    // thread, whichever SdlAudio is open; null stops it. When this returns, the previous one is
    // no longer called.
    using MixWatcher = void (*)(void* self, const int16_t* samples, int count);
    static void watchMixes(MixWatcher watcher, void* self);

  private:
    bool tryOpen(std::string& reason);
    // Lets go of what finished channels played.
    void releaseFinished();
    static void fill(void* self, uint8_t* stream, int len);

    const std::map<std::string, rt::SoundFile>& _sounds;
    Log& _log;
    Recorder* _recorder;  // null: nothing is kept (no script reads it)
    bool _open = false;
    SoundCache _decoded;
    uint32_t _device = 0;                // SDL's audio device, 0 when none is open
    VoiceMixer _mixer;                   // touched by the audio thread: only with the device locked
    std::vector<std::string> _voices;    // the recording each channel was last given
    std::set<std::string> _undecodable;  // logged once
};

}  // namespace platform::sdl
