#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/common/SoundCache.h"

namespace platform {

// Mixes the decoded recordings that are playing into one mono buffer of 16-bit samples: each
// voice plays its recording once from the start, the voices are added and held within the
// 16-bit range. The caller keeps the audio thread out while it starts or halts voices; a voice
// that has ended keeps its recording until release(), so that no memory is freed on the audio
// thread.
class VoiceMixer {
  public:
    explicit VoiceMixer(size_t voices);

    // The voice that now plays `sound`, or -1 when every voice is busy.
    int start(std::shared_ptr<const DecodedSound> sound);
    void halt(int voice);
    void haltAll();
    bool playing(int voice) const;
    // Lets go of the recordings of the voices that are silent.
    void release();

    // The next `count` samples of everything playing; silence when nothing is.
    void mix(int16_t* out, size_t count);

  private:
    struct Voice {
        std::shared_ptr<const DecodedSound> sound;
        size_t at = 0;
        bool playing = false;
    };
    std::vector<Voice> _voices;
    std::vector<int32_t> _sum;
};

}  // namespace platform
