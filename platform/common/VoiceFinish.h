#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What a grown-up's capture becomes before it is kept: the same finish as the book's own
// recordings, so the two sit side by side at one loudness.
struct FinishedVoice {
    std::vector<int16_t> samples;  // empty when refused
    std::string refusal;           // why it was refused, for the grown-up to read
    bool refused() const { return !refusal.empty(); }
};

// Trims the silence at both ends (keeping a little after the last sound, where a final
// consonant's release lives), levels the rest to -20 dB RMS with its peaks at -1 dBFS at most,
// and fades both ends briefly; refuses a capture that is too quiet, clipped all through or,
// once trimmed, shorter than 150 ms.
FinishedVoice finishVoice(const std::vector<int16_t>& captured, int rate);

// The level of `samples`, in dB below full scale (RMS); -120 for silence.
double rmsDb(const std::vector<int16_t>& samples);
double peakDb(const std::vector<int16_t>& samples);

// Encodes one voice at `rate` as an Ogg Opus file; `serial` names its stream, so the same
// samples give the same bytes.
std::string encodeOpus(const std::vector<int16_t>& samples, int rate, uint32_t serial);

}  // namespace platform
