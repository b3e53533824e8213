#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/common/Recorder.h"
#include "runtime/Library.h"

namespace platform {

// Sound output on the virtual clock: nothing is heard, every play and stop is recorded, and a
// recording counts as playing from its start until its duration (from the library) has run out
// or it is stopped.
class HeadlessAudio : public Audio {
  public:
    HeadlessAudio(std::map<std::string, double> durations, Recorder& recorder);

    int play(const std::string& soundId) override;
    void stop(int channel) override;
    void stopAll() override;
    uint64_t decodedBytes() const override { return 0; }
    uint64_t decodes() const override { return 0; }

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
    std::map<int, Channel> _channels;  // started and not stopped
    int _next = 0;
};

}  // namespace platform
