#include "platform/common/VoiceFinish.h"

#include <opusenc.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr double kFull = 32767.0;
constexpr double kTargetRmsDb = -20.0;
constexpr double kPeakCeilingDb = -1.0;
// Below this a capture holds no voice worth levelling: raising it would raise the room's hiss.
constexpr double kQuietestPeakDb = -40.0;
// A share of samples at full scale beyond any single plosive: the input gain was too high.
constexpr double kClippedShare = 0.02;
constexpr int kClipLevel = 32700;
constexpr double kShortestMs = 150;
constexpr double kWindowMs = 10;
// What is kept around the sound: a breath before, and after the last loud window the release
// of a final stop or the hiss of a final fricative, which are far below the vowel's level.
constexpr double kLeadMs = 30;
constexpr double kTailMs = 120;
constexpr double kFadeInMs = 5;
constexpr double kFadeOutMs = 40;

double db(double amplitude) {
    return amplitude <= 0 ? -120.0 : 20.0 * std::log10(amplitude / kFull);
}

double windowRms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

}  // namespace

double rmsDb(const std::vector<int16_t>& samples) {
    return db(windowRms(samples, 0, samples.size()));
}

double peakDb(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return db(peak);
}

FinishedVoice finishVoice(const std::vector<int16_t>& captured, int rate) {
    if (rate <= 0 || captured.empty()) return {{}, "nothing was recorded"};
    const double peak = peakDb(captured);
    if (peak < kQuietestPeakDb) return {{}, "too quiet: speak closer to the microphone"};

    // The voice's windows are those within 30 dB of the loudest and 12 dB above the room's
    // noise (the quietest tenth of the windows): a soft voice in a quiet room keeps its soft
    // ends, and a room's hiss is never taken for speech.
    const auto window = std::max<size_t>(1, static_cast<size_t>(rate * kWindowMs / 1000));
    std::vector<double> levels;
    for (size_t at = 0; at < captured.size(); at += window)
        levels.push_back(windowRms(captured, at, std::min(captured.size(), at + window)));
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double loudest = sorted.back(), room = sorted[sorted.size() / 10];
    // A capture that is voice from end to end has no room to measure: its loudest half counts.
    const double threshold =
        std::min(std::max(loudest * std::pow(10.0, -30.0 / 20.0), room * 4), loudest / 2);
    size_t first = captured.size(), last = 0;
    for (size_t w = 0, at = 0; at < captured.size(); ++w, at += window) {
        size_t end = std::min(captured.size(), at + window);
        if (levels[w] < threshold) continue;
        first = std::min(first, at);
        last = std::max(last, end);
    }
    if (first >= last) return {{}, "too quiet: speak closer to the microphone"};

    size_t clipped = 0;
    for (size_t i = first; i < last; ++i)
        if (std::abs(static_cast<int>(captured[i])) >= kClipLevel) ++clipped;
    if (static_cast<double>(clipped) > kClippedShare * static_cast<double>(last - first))
        return {{}, "too loud, the sound is clipped: hold the phone further away"};

    const auto lead = static_cast<size_t>(rate * kLeadMs / 1000);
    const auto tail = static_cast<size_t>(rate * kTailMs / 1000);
    if (static_cast<double>(last - first) * 1000.0 / rate < kShortestMs)
        return {{}, "too short: say the whole item"};
    first = first > lead ? first - lead : 0;
    last = std::min(captured.size(), last + tail);
    std::vector<double> voice(captured.begin() + static_cast<std::ptrdiff_t>(first),
                              captured.begin() + static_cast<std::ptrdiff_t>(last));

    double sum = 0, top = 0;
    for (double s : voice) {
        sum += s * s;
        top = std::max(top, std::abs(s));
    }
    const double rms = std::sqrt(sum / static_cast<double>(voice.size()));
    double gain = kFull * std::pow(10.0, kTargetRmsDb / 20.0) / rms;
    // The peak ceiling wins over the loudness: a voice with sharp peaks ends a little quieter.
    gain = std::min(gain, kFull * std::pow(10.0, kPeakCeilingDb / 20.0) / top);

    const auto fadeIn = std::max<size_t>(1, static_cast<size_t>(rate * kFadeInMs / 1000));
    const auto fadeOut = std::max<size_t>(1, static_cast<size_t>(rate * kFadeOutMs / 1000));
    FinishedVoice out;
    out.samples.resize(voice.size());
    for (size_t i = 0; i < voice.size(); ++i) {
        double shape = 1;
        if (i < fadeIn) shape = static_cast<double>(i) / static_cast<double>(fadeIn);
        size_t fromEnd = voice.size() - 1 - i;
        if (fromEnd < fadeOut)
            shape = std::min(shape, static_cast<double>(fromEnd) / static_cast<double>(fadeOut));
        out.samples[i] = static_cast<int16_t>(std::lround(voice[i] * gain * shape));
    }
    return out;
}

std::string encodeOpus(const std::vector<int16_t>& samples, int rate, uint32_t serial) {
    std::string bytes;
    OpusEncCallbacks callbacks{[](void* user, const unsigned char* data, opus_int32 length) {
                                   static_cast<std::string*>(user)->append(
                                       reinterpret_cast<const char*>(data),
                                       static_cast<size_t>(length));
                                   return 0;
                               },
                               [](void*) { return 0; }};
    OggOpusComments* comments = ope_comments_create();
    int error = 0;
    OggOpusEnc* encoder =
        ope_encoder_create_callbacks(&callbacks, &bytes, comments, rate, 1, 0, &error);
    ope_comments_destroy(comments);
    if (!encoder) return {};
    ope_encoder_ctl(encoder, OPE_SET_SERIALNO(static_cast<opus_int32>(serial & 0x7fffffff)));
    ope_encoder_ctl(encoder, OPUS_SET_BITRATE(32000));
    bool ok =
        ope_encoder_write(encoder, samples.data(), static_cast<int>(samples.size())) == OPE_OK &&
        ope_encoder_drain(encoder) == OPE_OK;
    ope_encoder_destroy(encoder);
    return ok ? bytes : std::string();
}

}  // namespace platform
