/*
 * A fixed set of voice slots feeds one mixing pass: start() fills a free slot, mix() moves it
 * forward and marks it silent at its end, and release() later drops the recording. A slot's number
 * is given out again once it is silent, so an old number may come to mean a newer sound.
 */
#include "platform/common/VoiceMixer.h"

#include <algorithm>
#include <limits>

namespace platform {

VoiceMixer::VoiceMixer(size_t voices) : _voices(voices) {
    // A device buffer is far shorter; the audio thread then never allocates.
    _sum.reserve(8192);
}

int VoiceMixer::start(std::shared_ptr<const DecodedSound> sound) {
    for (size_t i = 0; i < _voices.size(); ++i) {
        Voice& v = _voices[i];
        if (v.playing) continue;
        v = {std::move(sound), 0, true};
        return static_cast<int>(i);
    }
    return -1;
}

void VoiceMixer::halt(int voice) {
    if (voice >= 0 && static_cast<size_t>(voice) < _voices.size())
        _voices[static_cast<size_t>(voice)].playing = false;
}

void VoiceMixer::haltAll() {
    for (Voice& v : _voices) v.playing = false;
}

bool VoiceMixer::playing(int voice) const {
    return voice >= 0 && static_cast<size_t>(voice) < _voices.size() &&
           _voices[static_cast<size_t>(voice)].playing;
}

void VoiceMixer::release() {
    for (Voice& v : _voices)
        if (!v.playing) v.sound.reset();
}

void VoiceMixer::mix(int16_t* out, size_t count) {
    _sum.assign(count, 0);
    for (Voice& v : _voices) {
        if (!v.playing) continue;
        const auto& samples = v.sound->samples;
        // With 1000 samples, 900 already played and a count of 256, n is 100 and the other 156
        // stay silent.
        const size_t n = std::min(count, samples.size() - v.at);
        for (size_t i = 0; i < n; ++i) _sum[i] += samples[v.at + i];
        v.at += n;
        if (v.at >= samples.size()) v.playing = false;
    }
    // The voices are summed in 32 bits and clamped once at the end, so 40000 becomes 32767 instead
    // of wrapping to a negative sample.
    constexpr int32_t lo = std::numeric_limits<int16_t>::min();
    constexpr int32_t hi = std::numeric_limits<int16_t>::max();
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(std::clamp(_sum[i], lo, hi));
}

}  // namespace platform
