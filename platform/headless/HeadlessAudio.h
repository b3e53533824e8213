#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/common/Recorder.h"
#include "platform/common/SoundCache.h"
#include "runtime/Library.h"

namespace platform {

// Sound output on the virtual clock: nothing is heard, every play and stop is recorded, and a
// recording counts as playing from its start until its duration (from the library) has run out
// or it is stopped.
class HeadlessAudio : public Audio {
  public:
    // With `files`, the recordings are decoded as the window host decodes them (same format,
    // same cap), though nothing is heard: what a run holds and decodes is the same on both.
    HeadlessAudio(std::map<std::string, double> durations, Recorder& recorder,
                  std::map<std::string, rt::SoundFile> files = {},
                  std::shared_ptr<const rt::ByteSource> bundle = nullptr);

    int play(const std::string& soundId) override;
    void stop(int channel) override;
    void stopAll() override;
    bool isPlaying(int channel) const override;
    void prepare(const std::vector<std::string>& soundIds) override { _decoded.prepare(soundIds); }
    void releaseMemory() override { _decoded.drop(); }
    uint64_t decodedBytes() const override { return _decoded.bytes(); }
    uint64_t decodes() const override { return _decoded.decodes(); }
    // Waits for the decoding ahead, so that the counts above are the same on every run.
    void settle() { _decoded.settle(); }

    // The grown-up's recording of `soundId` plays instead of the book's (null: the book's again).
    void useOwnVoice(const std::string& soundId, std::shared_ptr<const std::string> opus) {
        _decoded.setOwnVoice(soundId, std::move(opus));
    }
    // The decoded sound a play of `soundId` gives now.
    std::shared_ptr<const DecodedSound> decoded(const std::string& soundId) {
        return _decoded.get(soundId);
    }
    const std::map<std::string, rt::SoundFile>& files() const { return _files; }

    // The recordings playing now, in the order they started.
    std::vector<std::string> playing() const;

    // Durations of every recording of a library, by id.
    static std::map<std::string, double> durationsOf(const rt::Library& library);

  private:
    struct Channel {
        std::string id;
        double end = 0;
    };
    bool running(const Channel& c) const { return _recorder.now() < c.end; }

    std::map<std::string, double> _durations;
    Recorder& _recorder;
    std::map<std::string, rt::SoundFile> _files;
    SoundCache _decoded;
    std::map<int, Channel> _channels;  // started and not stopped
    int _next = 0;
};

}  // namespace platform
