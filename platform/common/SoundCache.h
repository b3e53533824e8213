#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "runtime/ByteSource.h"
#include "runtime/Library.h"

namespace platform {

// The rate both hosts ask to mix at; a device may open at another, which the cache then follows.
constexpr int kOutputRate = 48000;

// What the mixer plays: 16-bit samples at `rate`, `channels` interleaved.
struct SoundFormat {
    int rate = kOutputRate;
    int channels = 1;
    bool operator==(const SoundFormat&) const = default;
};

// One recording decoded for the mixer: 16-bit samples in the output's format.
struct DecodedSound {
    std::vector<int16_t> samples;
    size_t bytes() const { return samples.size() * sizeof(int16_t); }
};

// The decoded recordings a host holds, within a byte cap: those of the screen shown (decoded
// ahead on a worker thread as soon as it is named, so that the first tap plays from memory like
// the second) and, in what room is left, the ones played last. A recording still held by a
// player is never dropped. Shared by both hosts; all calls are from the UI thread.
class SoundCache {
  public:
    static constexpr size_t kDefaultCap = 16u << 20;

    // `sounds` name files of `bundle`, which is read from the worker thread too.
    SoundCache(const std::map<std::string, rt::SoundFile>& sounds,
               std::shared_ptr<const rt::ByteSource> bundle, int rate,
               size_t capBytes = kDefaultCap);
    ~SoundCache();
    SoundCache(const SoundCache&) = delete;
    SoundCache& operator=(const SoundCache&) = delete;

    // Decodes from now on to `format` (the one the device opened at); what was decoded before
    // in another format is let go (a player still sounding one keeps it until it ends).
    void setFormat(SoundFormat format);
    SoundFormat format() const;

    // The decoded recording, decoded now when it is neither held nor on its way; null when
    // there is no such recording or it cannot be decoded.
    std::shared_ptr<const DecodedSound> get(const std::string& id);
    // The recordings the screen shown may play: each is decoded ahead unless held, and kept
    // before any other; what the previous screen named becomes an ordinary entry.
    void prepare(const std::vector<std::string>& ids);
    // Lets go of everything no player holds (the system is short of memory).
    void drop();
    // The grown-up's own recording of `id` (the bytes of an Ogg Opus file), decoded instead of the
    // bundle's from now on, under the same cap; null gives the bundle's back. Either way what
    // was decoded of `id` before is let go, so the next play is the new voice.
    void setOwnVoice(const std::string& id, std::shared_ptr<const std::string> opus);
    bool hasOwnVoice(const std::string& id) const;
    // Waits until every recording named to prepare() has been decoded.
    void settle();

    size_t bytes() const;
    uint64_t decodes() const;
    size_t cap() const { return _cap; }

  private:
    struct Entry {
        std::shared_ptr<const DecodedSound> sound;
        uint64_t used = 0;  // the tick of the last use, for dropping the oldest first
    };
    std::shared_ptr<const DecodedSound> decode(const std::string& id, SoundFormat format) const;
    // Under the lock: makes room for `incoming` more bytes, oldest unpinned first.
    void makeRoom(size_t incoming);
    void store(const std::string& id, std::shared_ptr<const DecodedSound> sound);
    void work();

    const std::map<std::string, rt::SoundFile>& _sounds;
    const std::shared_ptr<const rt::ByteSource> _bundle;
    SoundFormat _format;  // under the lock
    const size_t _cap;
    mutable std::mutex _mutex;
    std::condition_variable _wake, _idle;
    std::map<std::string, Entry> _entries;
    std::set<std::string> _pinned;
    std::set<std::string> _failed;  // files that would not decode
    std::map<std::string, std::shared_ptr<const std::string>> _own;
    std::deque<std::string> _queue;
    std::string _decoding;  // the worker's current job
    size_t _bytes = 0;
    uint64_t _decodes = 0;
    uint64_t _tick = 0;
    bool _stop = false;
    std::thread _worker;
};

// Decodes the bytes of an Ogg Opus file to 16-bit samples at `rate`, the one voice copied to each
// of `channels`; null when they are not one.
std::shared_ptr<DecodedSound> decodeOpus(const std::string& bytes, int rate, int channels = 1);

}  // namespace platform
