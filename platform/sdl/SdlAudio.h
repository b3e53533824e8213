#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/common/Recorder.h"
#include "runtime/Library.h"

struct Mix_Chunk;

namespace platform::sdl {

// Sound output through SDL_mixer: each recording of the bundle is decoded on its first play and
// kept, so start-up reads no sound files and later taps play from memory.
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
  void releaseMemory() override;

  // The recordings on channels that are still sounding.
  std::vector<std::string> playing() const;
  bool isOpen() const { return _open; }

private:
    bool tryOpen(std::string& reason);
    Mix_Chunk* chunk(const std::string& soundId);

    const std::map<std::string, rt::SoundFile>& _sounds;
    std::shared_ptr<const rt::ByteSource> _bundle;
    Log& _log;
    Recorder* _recorder;  // null: nothing is kept (no script reads it)
    bool _open = false;
    bool _mixInit = false;
    std::map<std::string, Mix_Chunk*> _chunks;  // null: the file could not be decoded
    std::vector<std::string> _channelSound;     // the recording last started on each channel
};

}  // namespace platform::sdl
