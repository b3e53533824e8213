/*
 * Keeps spoken recordings of the book's items on disk and hands the usable ones to the `use`
 * callback. A capture goes through finishVoice and encodeOpus, then the size cap, the recording's
 * file and the manifest, and last the callback. A trial takes the same path without touching the
 * disk, and endTrial puts back what was there before it. Held states, the bytes used and the
 * manifest all come from the in-memory map `_kept`, so that map is changed before the manifest is
 * written. A recording whose text no longer matches the book stays on disk but is not handed out
 * at start.
 */
#include "platform/common/VoiceShelf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "platform/common/VoiceFinish.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kManifest = "manifest.json";

// Nothing means the file could not be opened, while an empty file gives an empty string; the
// constructor treats the two differently for the manifest.
std::optional<std::string> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Written to a new file, flushed to the disk, then renamed over `path`: a reader, or a start
// after a kill, finds the old file or the new one whole.
bool writeAtomically(const std::string& path, const std::string& bytes) {
    // The temporary file sits in the same folder as its target, so the rename stays within one
    // file system, which replacing a file in one step requires.
    const std::string temp = path + ".new";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    // write() may take only part of the bytes, so the loop goes on from `done`; an error or a zero
    // result leaves `done` short, which counts as failure below.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The flush comes before the rename: otherwise a power cut could leave the new name on a file
    // whose bytes never reached the disk.
    bool ok = done == bytes.size() && ::fsync(fd) == 0;
    // close() stands first in the condition so that the descriptor is released even when writing
    // has already failed.
    ok = ::close(fd) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(temp, path, ec);
    if (!ok || ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// The multiplication wraps modulo 2^32 by design; encodeOpus then keeps only the low 31 bits.
uint32_t serialOf(const std::string& id) {
    uint32_t h = 2166136261u;  // FNV-1a: a stream serial that is the same for the same item
    for (unsigned char c : id) h = (h ^ c) * 16777619u;
    return h;
}

}  // namespace

// `sounds` is held by reference and must outlive the shelf. `use` is already called from in here,
// once for each matching recording, so whatever it reaches must be ready before the shelf is
// built.
VoiceShelf::VoiceShelf(const std::string& dataDir,
                       const std::map<std::string, rt::SoundFile>& sounds,
                       const rt::ByteSource* bundle, Log* log, Use use, uint64_t cap)
    : _folder((fs::path(dataDir) / "recordings").string()),
      _sounds(sounds),
      _log(log),
      _use(std::move(use)),
      _cap(cap) {
    if (bundle) {
        if (auto voice = bundle->read("sounds/voice.json")) {
            // With exceptions switched off, malformed JSON gives a discarded value that is not an
            // object, so a damaged file just leaves the texts and the awaiting set empty.
            auto json = nlohmann::json::parse(*voice, nullptr, false);
            if (json.is_object())
                for (const auto& [file, entry] : json.items())
                    if (entry.is_object()) {
                        if (entry.contains("shown") && entry["shown"].is_string())
                            _shown[file] = entry["shown"].get<std::string>();
                        if (entry.contains("awaiting") && entry["awaiting"].is_boolean() &&
                            entry["awaiting"].get<bool>())
                            _awaiting.insert(file);
                    }
        }
    }
    auto manifest = readWhole((fs::path(_folder) / kManifest).string());
    // No manifest is the normal state before the first recording, so nothing is logged.
    if (!manifest) return;
    auto json = nlohmann::json::parse(*manifest, nullptr, false);
    if (!json.is_object() || !json.contains("recordings") || !json["recordings"].is_object()) {
        say("voice: the recordings' manifest cannot be read; the book's voice plays");
        return;
    }
    for (const auto& [id, entry] : json["recordings"].items()) {
        // Entries for items the book does not have are skipped here, and so they vanish from the
        // manifest the next time it is written.
        if (!entry.is_object() || !_sounds.count(id) || !entry.contains("text") ||
            !entry["text"].is_string())
            continue;
        // The file's name is the book's, never the manifest's: nothing outside the folder is
        // read or removed through it.
        Kept kept{fileName(id), entry["text"].get<std::string>(), 0};
        auto bytes = readWhole((fs::path(_folder) / kept.file).string());
        // An entry whose file is missing or empty counts as no recording at all: held() then
        // answers None.
        if (!bytes || bytes->empty()) continue;
        kept.bytes = bytes->size();
        // A stale recording still enters `_kept`, so that it counts towards the cap and can be
        // reported or removed, but the book's voice goes on playing for it.
        if (kept.text == bookText(id) && _use)
            _use(id, std::make_shared<const std::string>(std::move(*bytes)));
        _kept[id] = std::move(kept);
    }
}

// The bundle names each recording's file after its id without the colon (`mcAlifSnd:_7` is
// `sounds/mcAlifSnd_7.opus`); the name is made from the id the same way rather than read from
// the bundle, so that two items sharing one file in a small bundle never share a recording,
// and only letters, digits, `_` and `-` ever reach the file system.
std::string VoiceShelf::fileName(const std::string& soundId) const {
    std::string name;
    for (char c : soundId)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') name += c;
    return name.empty() ? name : name + ".opus";
}

// The texts are keyed by bare file name, so the folder is cut off first: `sounds/mcAlifSnd_7.opus`
// is looked up as `mcAlifSnd_7.opus`.
std::string VoiceShelf::bookText(const std::string& soundId) const {
    auto sound = _sounds.find(soundId);
    if (sound == _sounds.end()) return {};
    auto it = _shown.find(fs::path(sound->second.file).filename().string());
    return it == _shown.end() ? std::string() : it->second;
}

bool VoiceShelf::awaiting(const std::string& soundId) const {
    auto sound = _sounds.find(soundId);
    return sound != _sounds.end() &&
           _awaiting.count(fs::path(sound->second.file).filename().string()) > 0;
}

void VoiceShelf::say(const std::string& line) const {
    if (_log) _log->line(line);
}

OwnVoices::Outcome VoiceShelf::keep(const std::string& soundId, const std::vector<int16_t>& samples,
                                    int rate) {
    if (!_sounds.count(soundId)) return {false, "the book has no such item"};
    FinishedVoice finished = finishVoice(samples, rate);
    if (finished.refused()) {
        say("voice: " + soundId + " refused: " + finished.refusal);
        return {false, finished.refusal};
    }
    std::string opus = encodeOpus(finished.samples, rate, serialOf(soundId));
    if (opus.empty()) return {false, "the recording could not be encoded"};
    // The recording being replaced is not counted twice. With 31,400,000 bytes used, 50,000 of
    // them by the old recording, a new one of 100,000 makes 31,450,000 and fits the default cap of
    // 31,457,280. As `old` is part of the sum, the subtraction cannot go below zero.
    uint64_t old = _kept.count(soundId) ? _kept[soundId].bytes : 0;
    if (bytesUsed() - old + opus.size() > _cap) {
        say("voice: " + soundId + " refused: no room left");
        return {false, "no room left for recordings: delete some first"};
    }
    std::error_code ec;
    fs::create_directories(_folder, ec);
    // The size is noted now because `opus` is moved away before the log line reports it.
    Kept kept{fileName(soundId), bookText(soundId), opus.size()};
    if (!writeAtomically((fs::path(_folder) / kept.file).string(), opus)) {
        say("voice: " + soundId + " could not be written in " + _folder);
        return {false, "the recording could not be saved"};
    }
    auto previous = _kept.find(soundId);
    std::optional<Kept> before;
    if (previous != _kept.end()) before = previous->second;
    _kept[soundId] = kept;
    if (!writeManifest()) {
        say("voice: the recordings' manifest could not be written in " + _folder);
        if (before)
            _kept[soundId] = *before;
        else
            _kept.erase(soundId);
    }
    if (_use) _use(soundId, std::make_shared<const std::string>(std::move(opus)));
    say("voice: " + soundId + " kept (" + std::to_string(kept.bytes) + " bytes)");
    return {true, {}};
}

// Lets a capture be heard in place of the item's sound without saving it: neither `_kept` nor the
// cap is involved, and the sound stays in use until endTrial, keep or remove hands over another.
OwnVoices::Outcome VoiceShelf::trial(const std::string& soundId,
                                     const std::vector<int16_t>& samples, int rate) {
    if (!_sounds.count(soundId)) return {false, "the book has no such item"};
    FinishedVoice finished = finishVoice(samples, rate);
    if (finished.refused()) return {false, finished.refusal};
    std::string opus = encodeOpus(finished.samples, rate, serialOf(soundId));
    if (opus.empty()) return {false, "the recording could not be encoded"};
    if (_use) _use(soundId, std::make_shared<const std::string>(std::move(opus)));
    return {true, {}};
}

void VoiceShelf::endTrial(const std::string& soundId) {
    if (!_use) return;
    // Stays null when there is no recording, when it is stale or when its file cannot be read; the
    // callback then gets null, just as it does after remove().
    std::shared_ptr<const std::string> kept;
    if (held(soundId) == Held::Current)
        if (auto bytes = readWhole((fs::path(_folder) / _kept[soundId].file).string()))
            kept = std::make_shared<const std::string>(std::move(*bytes));
    _use(soundId, kept);
}

OwnVoices::Held VoiceShelf::held(const std::string& soundId) const {
    auto it = _kept.find(soundId);
    if (it == _kept.end()) return Held::None;
    return it->second.text == bookText(soundId) ? Held::Current : Held::Stale;
}

void VoiceShelf::remove(const std::string& soundId) {
    auto it = _kept.find(soundId);
    if (it == _kept.end()) return;
    // Copied before the erase, which destroys the entry that holds it.
    const std::string file = it->second.file;
    _kept.erase(it);
    // The manifest goes first: a kill after it leaves a file that no entry names, never an
    // entry without its file.
    writeManifest();
    std::error_code ec;
    fs::remove(fs::path(_folder) / file, ec);
    if (_use) _use(soundId, nullptr);
    say("voice: " + soundId + " removed");
}

void VoiceShelf::removeAll() {
    // The ids are copied first because remove() erases from `_kept`, which would invalidate both a
    // loop over the map and a reference to its key.
    std::vector<std::string> ids;
    for (const auto& [id, kept] : _kept) ids.push_back(id);
    for (const auto& id : ids) remove(id);
}

uint64_t VoiceShelf::bytesUsed() const {
    uint64_t sum = 0;
    for (const auto& [id, kept] : _kept) sum += kept.bytes;
    return sum;
}

// Writes the whole manifest afresh from `_kept`. Sizes are left out, since the constructor takes
// them from the files themselves.
bool VoiceShelf::writeManifest() {
    nlohmann::json recordings = nlohmann::json::object();
    for (const auto& [id, kept] : _kept)
        recordings[id] = {{"file", kept.file}, {"text", kept.text}};
    nlohmann::json manifest = {{"version", 1}, {"recordings", recordings}};
    std::error_code ec;
    fs::create_directories(_folder, ec);
    return writeAtomically((fs::path(_folder) / kManifest).string(), manifest.dump(1));
}

}  // namespace platform
