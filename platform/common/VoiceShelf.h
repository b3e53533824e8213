#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/Services.h"
#include "runtime/ByteSource.h"
#include "runtime/Library.h"

namespace platform {

// The grown-up's recordings in the data folder: `recordings/<the bundle's file name>` (an Ogg
// Opus file each) and `recordings/manifest.json`, which keeps for each recording the item's
// text as the book showed it when it was made. Every file is written whole to a new name and
// renamed over the old, the recording before the manifest, so a save cut short leaves the old
// recording or the new one. Each recording that the book's text still matches is handed to
// `use` (which gives it to the sound cache) at start and whenever it changes.
class VoiceShelf : public OwnVoices {
  public:
    static constexpr uint64_t kDefaultCap = 30u << 20;
    using Use = std::function<void(const std::string& soundId, std::shared_ptr<const std::string>)>;

    // `sounds` and `bundle` are the book's (its `sounds/voice.json` gives each item's text).
    VoiceShelf(const std::string& dataDir, const std::map<std::string, rt::SoundFile>& sounds,
               const rt::ByteSource* bundle, Log* log, Use use, uint64_t cap = kDefaultCap);

    Outcome keep(const std::string& soundId, const std::vector<int16_t>& samples,
                 int rate) override;
    Outcome trial(const std::string& soundId, const std::vector<int16_t>& samples,
                  int rate) override;
    void endTrial(const std::string& soundId) override;
    Held held(const std::string& soundId) const override;
    std::string itemText(const std::string& soundId) const override { return bookText(soundId); }
    bool awaiting(const std::string& soundId) const override;
    void remove(const std::string& soundId) override;
    void removeAll() override;
    uint64_t bytesUsed() const override;
    uint64_t bytesCap() const override { return _cap; }

    // The folder the recordings are in.
    const std::string& folder() const { return _folder; }

  private:
    struct Kept {
        std::string file;  // the name inside the folder
        std::string text;  // the item's text when it was recorded
        uint64_t bytes = 0;
    };
    std::string bookText(const std::string& soundId) const;
    std::string fileName(const std::string& soundId) const;
    bool writeManifest();
    void say(const std::string& line) const;

    std::string _folder;
    const std::map<std::string, rt::SoundFile>& _sounds;
    std::map<std::string, std::string> _shown;  // the book's text by file name
    std::set<std::string> _awaiting;            // the file names the voice cannot say
    Log* _log;
    Use _use;
    uint64_t _cap;
    std::map<std::string, Kept> _kept;  // by sound id
};

}  // namespace platform
