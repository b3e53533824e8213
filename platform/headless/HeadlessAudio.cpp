#include "platform/headless/HeadlessAudio.h"

namespace platform {

// _files is declared before _decoded in the class, so the cache is built from the filled member
// and not from the moved-from parameter.
HeadlessAudio::HeadlessAudio(std::map<std::string, double> durations, Recorder& recorder,
                             std::map<std::string, rt::SoundFile> files,
                             std::shared_ptr<const rt::ByteSource> bundle)
    : _durations(std::move(durations)),
      _recorder(recorder),
      _files(std::move(files)),
      _decoded(_files, std::move(bundle), kOutputRate) {}

std::map<std::string, double> HeadlessAudio::durationsOf(const rt::Library& library) {
    std::map<std::string, double> out;
    for (const auto& [id, file] : library.sounds()) out[id] = file.ms;
    return out;
}

int HeadlessAudio::play(const std::string& soundId) {
    auto it = _durations.find(soundId);
    if (it == _durations.end()) return -1;
    // Finished channels are forgotten here so that a long run keeps a short table.
    std::erase_if(_channels, [&](const auto& entry) { return !running(entry.second); });
    auto sound = _decoded.get(soundId);
    double ms = it->second;
    // A grown-up's recording lasts as long as they spoke, not as the book's.
    if (sound && _decoded.hasOwnVoice(soundId)) {
        const SoundFormat f = _decoded.format();
        ms = static_cast<double>(sound->samples.size()) * 1000.0 / f.rate / f.channels;
    }
    int channel = _next++;
    _channels[channel] = {soundId, _recorder.now() + ms};
    _recorder.sound(SoundEvent::Kind::Play, soundId);
    return channel;
}

void HeadlessAudio::stop(int channel) {
    auto it = _channels.find(channel);
    if (it == _channels.end()) return;
    // A stop of a recording that has already ended changes nothing audible, so it is not an
    // event.
    if (running(it->second)) _recorder.sound(SoundEvent::Kind::Stop, it->second.id);
    _channels.erase(it);
}

void HeadlessAudio::stopAll() {
    _channels.clear();
    _recorder.sound(SoundEvent::Kind::StopAll, {});
}

bool HeadlessAudio::isPlaying(int channel) const {
    auto it = _channels.find(channel);
    return it != _channels.end() && running(it->second);
}

std::vector<std::string> HeadlessAudio::playing() const {
    std::vector<std::string> ids;
    for (const auto& [channel, c] : _channels)
        if (running(c)) ids.push_back(c.id);
    return ids;
}

}  // namespace platform
