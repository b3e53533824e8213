#include "app/BookmarkStore.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "platform/Services.h"
#include "runtime/BundleError.h"
#include "runtime/ByteSource.h"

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
        if (_store) applyPageMap();
    }
    return _store != nullptr;
}

std::optional<BookmarkStore::PageMap> BookmarkStore::decodePageMap(const std::string& json,
                                                                   std::string& fault) {
    auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded() || !value.is_object()) {
        fault = "not a JSON object";
        return std::nullopt;
    }
    auto id = value.find("id");
    auto moves = value.find("moves");
    if (id == value.end() || !id->is_string() || id->get<std::string>().empty()) {
        fault = "'id' is not a text";
        return std::nullopt;
    }
    if (moves == value.end() || !moves->is_array()) {
        fault = "'moves' is not a list";
        return std::nullopt;
    }
    PageMap map{id->get<std::string>(), {}};
    std::set<int> targets;
    for (auto& move : *moves) {
        if (!move.is_array() || move.size() != 2 || !move[0].is_number_integer() ||
            !move[1].is_number_integer() || move[0].get<long long>() < 1 ||
            move[1].get<long long>() < 1 || move[0].get<long long>() > 100000 ||
            move[1].get<long long>() > 100000) {
            fault = "a move is not two page numbers";
            return std::nullopt;
        }
        int from = move[0].get<int>();
        int to = move[1].get<int>();
        if (!map.moves.emplace(from, to).second) {
            fault = "page " + std::to_string(from) + " moves twice";
            return std::nullopt;
        }
        targets.insert(to);
    }
    // Every page lands on a page of its own, or a bookmark would be lost on the way: no two
    // moves share a target, and a target is free only when its own page moves away.
    for (int to : targets) {
        if (!map.moves.count(to)) {
            fault = "page " + std::to_string(to) + " is a move's target but stays where it is";
            return std::nullopt;
        }
    }
    if (targets.size() != map.moves.size()) {
        fault = "two pages move onto one";
        return std::nullopt;
    }
    return map;
}

std::optional<BookmarkStore::PageMap> BookmarkStore::pageMapOf(const rt::ByteSource& bundle) {
    std::optional<std::string> text = bundle.read(kPageMapFile);
    if (!text) return std::nullopt;
    std::string fault;
    auto map = decodePageMap(*text, fault);
    if (!map) throw rt::BundleError("lectern: " + bundle.describe(kPageMapFile) + ": " + fault);
    return map;
}

void BookmarkStore::movePages(const PageMap& map, std::vector<bool>& flags) {
    std::vector<bool> moved(flags.size(), false);
    for (size_t k = 0; k < flags.size(); ++k) {
        if (!flags[k]) continue;
        auto to = static_cast<size_t>(k == 0 ? 0 : map.at(static_cast<int>(k)));
        if (to >= moved.size()) moved.resize(to + 1, false);
        moved[to] = true;
    }
    flags = std::move(moved);
}

void BookmarkStore::moveTakenIn(std::vector<bool>& stored) {
    if (!_pageMap || _pageMap->moves.empty()) return;
    const PageMap& map = *_pageMap;
    std::string record = nlohmann::json(map.id).dump();
    platform::LocalStore::Stored applied = _store->readStored(kPageMapKey);
    if (applied.value == record) return;
    movePages(map, stored);
    // A last page this run set is already one of the new pages; the one read back is not.
    platform::LocalStore::Stored last = _store->readStored(kLastPageKey);
    if (_writtenPage == 0 && last.value && _store->get(kLastPageKey) == last.value) {
        auto value = nlohmann::json::parse(*last.value, nullptr, false);
        if (value.is_number_integer() && value.get<long long>() >= 1 &&
            value.get<long long>() <= 100000)
            _store->set(kLastPageKey, std::to_string(map.at(value.get<int>())));
    }
    _store->set(kPageMapKey, record);
    log("bookmarks: the pages read back move by map " + map.id);
}

void BookmarkStore::applyPageMap() {
    if (!_pageMap || _pageMap->moves.empty()) return;
    // A store whose file cannot be read now gets its map at a start that can read it.
    if (!_store->hasRead()) return;
    const PageMap& map = *_pageMap;
    try {
        std::optional<std::string> applied = _store->get(kPageMapKey);
        std::string record = nlohmann::json(map.id).dump();
        if (applied && *applied == record) return;
        if (auto text = _store->get(kKey)) {
            if (auto stored = decode(*text)) {
                movePages(map, *stored);
                _store->set(kKey, encode(*stored));
            }
        }
        if (auto text = _store->get(kLastPageKey)) {
            auto value = nlohmann::json::parse(*text, nullptr, false);
            if (value.is_number_integer()) {
                auto page = value.get<long long>();
                if (page >= 1 && page <= 100000)
                    _store->set(kLastPageKey, std::to_string(map.at(static_cast<int>(page))));
            }
        }
        _store->set(kPageMapKey, record);
        if (flushStore())
            log("bookmarks: the pages moved by map " + map.id);
        else
            log("bookmarks: the pages moved by map " + map.id + " wait for a write");
    } catch (const std::exception& e) {
        log(std::string("bookmarks: the page map is not applied: ") + e.what());
    }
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
        if (_onSave) _onSave(false);
        return false;
    }
    std::vector<bool> merged;
    if (stored.value) merged = decode(*stored.value).value_or(std::vector<bool>());
    moveTakenIn(merged);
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

bool BookmarkStore::flushStore() {
    const bool saved = _store->flush();
    _savePending = !saved;
    if (_onSave) _onSave(saved);
    return saved;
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
        // A file that does not record the page map yet holds its pages on their old numbers
        // (the map's own write was refused, or the file could not be read at start): they move
        // with the map's record in this same write, before this run's changes go over them.
        std::optional<PageMap> moveOnDisk;
        if (_pageMap && !_pageMap->moves.empty()) {
            platform::LocalStore::Stored applied = _store->readStored(kPageMapKey);
            if (applied.read && applied.value != nlohmann::json(_pageMap->id).dump())
                moveOnDisk = *_pageMap;
        }
        // Another copy of the app on the same folder may have saved since this list was read:
        // only the pages changed here are laid over the list on disk. A list on disk that does
        // not decode is replaced whole.
        _store->setMerged(
            kKey, [onDisk, changes, moveOnDisk](const std::optional<std::string>& stored) {
                std::optional<std::vector<bool>> flags = stored ? decode(*stored) : std::nullopt;
                if (!flags) return encode(onDisk);
                if (moveOnDisk) movePages(*moveOnDisk, *flags);
                flags->resize(onDisk.size(), false);
                for (auto [page, value] : changes) (*flags)[page] = value;
                return encode(*flags);
            });
        if (!flushStore()) return false;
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
        if (!flushStore()) return false;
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
