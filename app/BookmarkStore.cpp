#include "app/BookmarkStore.h"

#include <map>
#include <nlohmann/json.hpp>

#include "platform/Services.h"

namespace app {

BookmarkStore::BookmarkStore(const platform::Services& services) : _services(services) {}

BookmarkStore::~BookmarkStore() = default;

void BookmarkStore::log(const std::string& text) const {
    if (platform::Log* log = _services.log) log->line(text);
}

std::optional<std::vector<bool>> BookmarkStore::decode(const std::string& json) {
    auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded() || !value.is_array()) return std::nullopt;
    std::vector<bool> flags;
    flags.reserve(value.size());
    for (auto& entry : value) {
        if (!entry.is_boolean()) return std::nullopt;
        flags.push_back(entry.get<bool>());
    }
    return flags;
}

std::string BookmarkStore::encode(const std::vector<bool>& flags) {
    std::string text = "[";
    for (size_t i = 0; i < flags.size(); ++i) {
        if (i) text += ',';
        text += flags[i] ? "true" : "false";
    }
    return text + "]";
}

bool BookmarkStore::openStore(const std::string& storeName) {
    if (!_store) {
        // A failing store service leaves the flags in memory only; the app goes on.
        try {
            if (platform::StoreService* service = _services.store)
                _store = service->open(storeName);
        } catch (const std::exception& e) {
            log(std::string("bookmarks: cannot open the store: ") + e.what());
        }
    }
    return _store != nullptr;
}

bool BookmarkStore::setUpFlags(int pageCount, const std::string& storeName) {
    openStore(storeName);
    bool save = false;
    bool unread = false;
    if (!_flags) {
        _unreadBase.reset();
        std::optional<std::vector<bool>> stored;
        unread = _store && !_store->hasRead();
        if (_store && !unread) {
            if (auto text = _store->get(kKey)) {
                stored = decode(*text);
                if (!stored) log("bookmarks: the stored value is not a list of booleans");
            }
        }
        save = !stored;
        _flags = stored ? std::move(*stored) : std::vector<bool>();
    }
    // Only the end of the list grows or shrinks, so every stored flag keeps its page number.
    size_t wanted = static_cast<size_t>(std::max(pageCount, 0)) + 1;
    if (_flags->size() != wanted) {
        _flags->resize(wanted, false);
        save = true;
    }
    if (unread) {
        // Nothing is written now: this list was made without the stored one.
        _unreadBase = *_flags;
        log("bookmarks: the store cannot be read now; its bookmarks are taken in at the first "
            "save");
        return false;
    }
    if (save) saveToDisk();
    return save;
}

// Reads the stored list again when the flags were set up without it, and lays the changes made
// since over it. False while the file still cannot be read: a list made without the stored one
// must never be written in its place.
bool BookmarkStore::takeInStored() {
    if (!_unreadBase) return true;
    platform::LocalStore::Stored stored = _store->readStored(kKey);
    if (!stored.read) {
        log("bookmarks: the store still cannot be read; nothing saved");
        return false;
    }
    std::vector<bool> merged;
    if (stored.value) merged = decode(*stored.value).value_or(std::vector<bool>());
    std::vector<bool>& flags = *_flags;
    const std::vector<bool>& base = *_unreadBase;
    merged.resize(flags.size(), false);
    for (size_t k = 0; k < flags.size(); ++k)
        if (k >= base.size() || flags[k] != base[k]) merged[k] = flags[k];
    flags = std::move(merged);
    _unreadBase.reset();
    log("bookmarks: the store can be read again; its bookmarks are kept with this run's changes");
    return true;
}

bool BookmarkStore::saveToDisk() {
    if (!_store || !_flags) return false;
    try {
        if (!takeInStored()) return false;
        std::vector<bool> onDisk = *_flags;
        std::map<int, bool> changes;
        for (int page : _changed) changes[page] = onDisk[page];
        bool holding = _held > 0 && static_cast<size_t>(_held) < onDisk.size();
        if (holding) onDisk[_held] = changes[_held] = true;
        // Another copy of the app on the same folder may have saved since this list was read:
        // only the pages changed here are laid over the list on disk. A list on disk that does
        // not decode is replaced whole.
        _store->setMerged(kKey, [onDisk, changes](const std::optional<std::string>& stored) {
            std::optional<std::vector<bool>> flags = stored ? decode(*stored) : std::nullopt;
            if (!flags) return encode(onDisk);
            flags->resize(onDisk.size(), false);
            for (auto [page, value] : changes) (*flags)[page] = value;
            return encode(*flags);
        });
        if (!_store->flush()) return false;
        // A held removal is still to be written when it is committed.
        _changed.clear();
        if (holding) _changed.insert(_held);
        return true;
    } catch (const std::exception& e) {
        log(std::string("bookmarks: save failed: ") + e.what());
        return false;
    }
}

int BookmarkStore::lastPage(int pageCount) const {
    if (!_store) return 0;
    std::optional<std::string> text;
    try {
        text = _store->get(kLastPageKey);
    } catch (const std::exception& e) {
        log(std::string("last page: cannot read it: ") + e.what());
        return 0;
    }
    if (!text) return 0;
    auto value = nlohmann::json::parse(*text, nullptr, false);
    if (!value.is_number_integer()) return 0;
    auto page = value.get<long long>();
    return page >= 1 && page <= pageCount ? static_cast<int>(page) : 0;
}

bool BookmarkStore::rememberPage(int page) {
    if (page < 1 || !_store) return false;
    if (page == _writtenPage) return true;
    _writtenPage = 0;
    try {
        // The flags' value in the store is left as the last save made it (a held removal still
        // set), so writing the store now cannot lose a bookmark.
        _store->set(kLastPageKey, std::to_string(page));
        if (!_store->flush()) return false;
    } catch (const std::exception& e) {
        log(std::string("last page: save failed: ") + e.what());
        return false;
    }
    _writtenPage = page;
    return true;
}

void BookmarkStore::holdRemoval(int page) {
    if (_held && _held != page) commitRemoval();
    _held = page;
}

int BookmarkStore::heldRemoval() const { return _held; }

int BookmarkStore::undoRemoval() {
    int page = _held;
    _held = 0;
    if (page) setFlag(page, true);
    return page;
}

void BookmarkStore::commitRemoval() {
    if (!_held) return;
    _held = 0;
    saveToDisk();
}

bool BookmarkStore::flag(int page) const {
    return _flags && page >= 0 && static_cast<size_t>(page) < _flags->size() && (*_flags)[page];
}

void BookmarkStore::setFlag(int page, bool value) {
    if (_flags && page >= 0 && static_cast<size_t>(page) < _flags->size()) {
        (*_flags)[page] = value;
        _changed.insert(page);
    }
}

int BookmarkStore::pageCount() const {
    return _flags && !_flags->empty() ? static_cast<int>(_flags->size()) - 1 : 0;
}

}  // namespace app
