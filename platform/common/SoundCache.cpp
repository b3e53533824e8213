#include "platform/common/SoundCache.h"

#include <opusfile.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
// Opus always decodes at 48 kHz.
constexpr int kOpusRate = 48000;
}  // namespace

std::shared_ptr<DecodedSound> decodeOpus(const std::string& bytes, int rate, int channels) {
    int error = 0;
    OggOpusFile* f =
        op_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &error);
    if (!f) return nullptr;
    auto out = std::make_shared<DecodedSound>();
    const ogg_int64_t total = op_pcm_total(f, -1);
    if (total > 0) out->samples.reserve(static_cast<size_t>(total));
    std::vector<opus_int16> buffer(static_cast<size_t>(5760) * 2);
    for (;;) {
        int link = 0;
        int n = op_read(f, buffer.data(), static_cast<int>(buffer.size()), &link);
        if (n == OP_HOLE) continue;
        if (n < 0) {
            op_free(f);
            return nullptr;
        }
        if (n == 0) break;
        int inChannels = op_channel_count(f, link);
        if (inChannels <= 1) {
            out->samples.insert(out->samples.end(), buffer.begin(), buffer.begin() + n);
        } else {
            // The recordings are spoken by one voice: more channels are folded into one.
            for (int i = 0; i < n; ++i) {
                int sum = 0;
                for (int c = 0; c < inChannels; ++c)
                    sum += buffer[static_cast<size_t>(i) * static_cast<size_t>(inChannels) +
                                  static_cast<size_t>(c)];
                out->samples.push_back(static_cast<int16_t>(sum / inChannels));
            }
        }
    }
    op_free(f);
    if (rate != kOpusRate && rate > 0 && !out->samples.empty()) {
        // A device at another rate gets the samples at its own; a linear step is enough for
        // speech, and it is done once per decode, not per play.
        const auto& in = out->samples;
        size_t count =
            static_cast<size_t>(std::llround(static_cast<double>(in.size()) * rate / kOpusRate));
        std::vector<int16_t> resampled(count);
        double step = static_cast<double>(kOpusRate) / rate;
        for (size_t i = 0; i < count; ++i) {
            double at = static_cast<double>(i) * step;
            size_t k = std::min(static_cast<size_t>(at), in.size() - 1);
            size_t k1 = std::min(k + 1, in.size() - 1);
            double t = at - static_cast<double>(k);
            resampled[i] = static_cast<int16_t>(std::lround(in[k] * (1 - t) + in[k1] * t));
        }
        out->samples = std::move(resampled);
    }
    if (channels > 1) {
        // Handed to the mixer raw, so each frame carries the voice on every channel; mono
        // samples on a stereo device would play at twice the speed.
        std::vector<int16_t> spread(out->samples.size() * static_cast<size_t>(channels));
        for (size_t i = 0; i < out->samples.size(); ++i)
            std::fill_n(spread.begin() + static_cast<std::ptrdiff_t>(i * channels), channels,
                        out->samples[i]);
        out->samples = std::move(spread);
    }
    out->samples.shrink_to_fit();
    return out;
}

SoundCache::SoundCache(const std::map<std::string, rt::SoundFile>& sounds,
                       std::shared_ptr<const rt::ByteSource> bundle, int rate, size_t capBytes)
    : _sounds(sounds), _bundle(std::move(bundle)), _format{rate, 1}, _cap(capBytes) {
    _worker = std::thread([this] { work(); });
}

SoundCache::~SoundCache() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    // The worker finishes a decode it has begun before it sees _stop; what is still queued is left
    // undone.
    _worker.join();
}

std::shared_ptr<const DecodedSound> SoundCache::decode(const std::string& id,
                                                       SoundFormat format) const {
    auto it = _sounds.find(id);
    if (it == _sounds.end()) return nullptr;
    std::shared_ptr<const std::string> own;
    {
        std::lock_guard lock(_mutex);
        if (auto o = _own.find(id); o != _own.end()) own = o->second;
    }
    if (own) return decodeOpus(*own, format.rate, format.channels);
    if (!_bundle) return nullptr;
    auto bytes = _bundle->read(it->second.file);
    return bytes ? decodeOpus(*bytes, format.rate, format.channels) : nullptr;
}

void SoundCache::setFormat(SoundFormat format) {
    std::unique_lock lock(_mutex);
    // A decode under way is in the old format: it is waited for and then let go with the rest.
    _idle.wait(lock, [&] { return _decoding.empty(); });
    if (format == _format) return;
    _format = format;
    for (auto it = _entries.begin(); it != _entries.end();) {
        _bytes -= it->second.sound->bytes();
        it = _entries.erase(it);
    }
    _failed.clear();
    // The screen's own recordings are decoded ahead again, in the new format.
    _queue.assign(_pinned.begin(), _pinned.end());
    lock.unlock();
    _wake.notify_all();
}

void SoundCache::setOwnVoice(const std::string& id, std::shared_ptr<const std::string> opus) {
    std::unique_lock lock(_mutex);
    // A decode of the old voice under way would be stored after the change: it is waited for.
    _idle.wait(lock, [&] { return _decoding != id; });
    if (opus)
        _own[id] = std::move(opus);
    else
        _own.erase(id);
    _failed.erase(id);
    if (auto it = _entries.find(id); it != _entries.end()) {
        _bytes -= it->second.sound->bytes();
        _entries.erase(it);
    }
    if (_pinned.count(id) && std::find(_queue.begin(), _queue.end(), id) == _queue.end())
        _queue.push_back(id);
    lock.unlock();
    _wake.notify_all();
}

bool SoundCache::hasOwnVoice(const std::string& id) const {
    std::lock_guard lock(_mutex);
    return _own.count(id) > 0;
}

SoundFormat SoundCache::format() const {
    std::lock_guard lock(_mutex);
    return _format;
}

void SoundCache::makeRoom(size_t incoming) {
    while (_bytes + incoming > _cap) {
        // The oldest entry nobody plays, the screen's own last; a recording that is playing
        // stays even past the cap, until it ends.
        auto victim = _entries.end();
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if (it->second.sound.use_count() > 1) continue;
            if (victim == _entries.end()) {
                victim = it;
                continue;
            }
            bool pinned = _pinned.count(it->first) > 0,
                 victimPinned = _pinned.count(victim->first) > 0;
            // When just one of the two is pinned, the unpinned one goes whatever its age;
            // otherwise the lower tick goes. A pinned victim at tick 3 gives way to an unpinned
            // entry at tick 9.
            if (pinned != victimPinned ? victimPinned : it->second.used < victim->second.used)
                victim = it;
        }
        if (victim == _entries.end()) return;
        _bytes -= victim->second.sound->bytes();
        _entries.erase(victim);
    }
}

void SoundCache::store(const std::string& id, std::shared_ptr<const DecodedSound> sound) {
    if (!sound) _failed.insert(id);
    if (!sound || _entries.count(id)) return;
    if (sound->bytes() > _cap) return;  // played from the caller's hold, never kept
    makeRoom(sound->bytes());
    // makeRoom() gives up when everything left is in use, so the limit is checked again: with a
    // cap of 100, 80 in use and 30 coming, nothing is stored.
    if (_bytes + sound->bytes() > _cap) return;
    _bytes += sound->bytes();
    _entries[id] = {std::move(sound), ++_tick};
}

std::shared_ptr<const DecodedSound> SoundCache::get(const std::string& id) {
    std::unique_lock lock(_mutex);
    // A recording the worker is decoding right now is waited for rather than decoded twice.
    _idle.wait(lock, [&] { return _decoding != id; });
    if (auto it = _entries.find(id); it != _entries.end()) {
        it->second.used = ++_tick;
        return it->second.sound;
    }
    if (_failed.count(id)) return nullptr;  // a broken file is not decoded again
    std::erase(_queue, id);
    const SoundFormat format = _format;
    lock.unlock();
    auto sound = decode(id, format);
    lock.lock();
    ++_decodes;
    store(id, sound);
    if (auto it = _entries.find(id); it != _entries.end()) it->second.used = ++_tick;
    return sound;
}

void SoundCache::prepare(const std::vector<std::string>& ids) {
    {
        std::lock_guard lock(_mutex);
        _pinned.clear();
        _queue.clear();
        for (const auto& id : ids) {
            if (!_sounds.count(id) || !_pinned.insert(id).second) continue;
            // An id being decoded now is not queued again: pinning it is enough for work() to
            // store the result.
            if (!_entries.count(id) && !_failed.count(id) && id != _decoding) _queue.push_back(id);
        }
    }
    _wake.notify_all();
}

void SoundCache::drop() {
    std::lock_guard lock(_mutex);
    // The pins stay, so a decode already under way is still stored when it ends.
    _queue.clear();
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it->second.sound.use_count() > 1) {
            ++it;
            continue;
        }
        _bytes -= it->second.sound->bytes();
        it = _entries.erase(it);
    }
}

void SoundCache::settle() {
    std::unique_lock lock(_mutex);
    _idle.wait(lock, [&] { return _queue.empty() && _decoding.empty(); });
}

size_t SoundCache::bytes() const {
    std::lock_guard lock(_mutex);
    return _bytes;
}

uint64_t SoundCache::decodes() const {
    std::lock_guard lock(_mutex);
    return _decodes;
}

void SoundCache::work() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [&] { return _stop || !_queue.empty(); });
        if (_stop) return;
        _decoding = _queue.front();
        _queue.pop_front();
        std::string id = _decoding;
        const SoundFormat format = _format;
        lock.unlock();
        auto sound = decode(id, format);
        lock.lock();
        ++_decodes;
        // Only what the screen still names is kept; a page turned past meanwhile gets nothing.
        if (_pinned.count(id)) store(id, std::move(sound));
        _decoding.clear();
        _idle.notify_all();
    }
}

}  // namespace platform
