#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
struct Services;
class LocalStore;
}  // namespace platform
namespace rt {
class ByteSource;
}

namespace app {

// One app's bookmark flags and their home in its local persistent store, both its own: entry k
// is page k's flag, entry 0 belongs to no page. Every change is written through at once;
// nothing is saved at exit.
class BookmarkStore {
  public:
    static constexpr const char* kKey = "arrBookMe";
    // The page the reader showed last, beside the flags in the same store.
    static constexpr const char* kLastPageKey = "lastPage";
    // The id of the page map whose moves the stored pages have had, beside them. A store
    // without it holds the pages as they stood before any map.
    static constexpr const char* kPageMapKey = "pageMap";
    // The bundle's file of lesson moves.
    static constexpr const char* kPageMapFile = "pagemap.json";

    // Where lessons moved in a new edition of the book: old page number to new. A page it does
    // not name kept its number.
    struct PageMap {
        std::string id;
        std::map<int, int> moves;
        int at(int page) const {
            auto it = moves.find(page);
            return it == moves.end() ? page : it->second;
        }
    };

    // Opens the store named `storeName` once per session; returns whether it is open. A store
    // that cannot be opened leaves everything in memory only.
    // `services` (the session's, filled in by the runner before the app is made) gives the
    // store service and the log.
    explicit BookmarkStore(const platform::Services& services);
    ~BookmarkStore();
    BookmarkStore(const BookmarkStore&) = delete;
    BookmarkStore& operator=(const BookmarkStore&) = delete;

    bool openStore(const std::string& storeName);

    // The map the bundle carries, applied when the store is opened; none when the bundle has
    // no map. Throws rt::BundleError with one line when the map is malformed or would put two
    // pages on one.
    static std::optional<PageMap> pageMapOf(const rt::ByteSource& bundle);
    static std::optional<PageMap> decodePageMap(const std::string& json, std::string& fault);
    // Set before the store is first opened.
    void usePageMap(std::optional<PageMap> map) { _pageMap = std::move(map); }

    // Opens the store named `storeName` (once per session), takes the stored flags, or a new
    // list when there are none, and matches its length to pageCount + 1 at its end, so a stored
    // flag keeps its page. Saves when the list was made or its length changed; returns whether
    // it saved. A store that cannot read its file just now gets no write: the stored list is
    // read again at the first save and this run's changes are laid over it.
    bool setUpFlags(int pageCount, const std::string& storeName);

    // Writes the pages changed since the last save over the list stored under the key, read
    // again inside the write, and the store to disk now. Returns whether the disk write
    // succeeded; the app ignores a failure, the flags in memory keep the change and the next
    // save writes it again.
    bool saveToDisk();

    // A removal that can still be undone: page k's flag is false in memory, yet every save keeps
    // it set on disk until the removal is committed, so a kill before then loses no bookmark.
    // Holding a second removal commits the first.
    void holdRemoval(int page);
    // The held page (0 for none).
    int heldRemoval() const;
    // Sets the held page's flag again and forgets the removal; returns the page (0 for none).
    int undoRemoval();
    // Forgets the hold and saves, so the removal reaches the disk.
    void commitRemoval();

    // Page k's flag; false for a page the list does not cover.
    bool flag(int page) const;
    // Sets page k's flag without saving; a page the list does not cover is ignored.
    void setFlag(int page, bool value);
    // The page count N the list covers (its length less entry 0); 0 before set-up.
    int pageCount() const;
    // The whole list; null before set-up.
    const std::vector<bool>* flags() const { return _flags ? &*_flags : nullptr; }
    // Told after every write of the store whether it reached the disk.
    void onSave(std::function<void(bool saved)> listener) { _onSave = std::move(listener); }
    // Whether the last write failed, so that what this run changed still waits for the disk.
    bool savePending() const { return _savePending; }

    // The open store; null before it is opened, or when it cannot be.
    platform::LocalStore* store() const { return _store.get(); }

    // The stored last page when it is a whole number from 1 to pageCount, else 0 (also with no
    // store).
    int lastPage(int pageCount) const;
    // Keeps `page` as the last page: written through at once, but only when it differs from
    // what was written last, so the many refreshes of one page cost one write. A failed write is
    // ignored and tried again on the next call. Never writes the flags' key.
    bool rememberPage(int page);

    // A stored value as flags: a JSON list of booleans, else nothing.
    static std::optional<std::vector<bool>> decode(const std::string& json);
    static std::string encode(const std::vector<bool>& flags);

  private:
    bool takeInStored();
    // The store's flush, reported to the save listener.
    bool flushStore();
    // Moves the stored flags and last page by the map and records the map, all in one write,
    // unless the store records it already. A failed write leaves the moved values in memory
    // for the next save to write whole, and the file as it was, so the next start moves it.
    void applyPageMap();
    // For a store whose file could not be read at start: moves the list read back from it (and
    // its last page, unless this run wrote one) by the map it has not had, and records the map
    // for the save that writes the list.
    void moveTakenIn(std::vector<bool>& stored);
    static void movePages(const PageMap& map, std::vector<bool>& flags);
    void log(const std::string& text) const;

    const platform::Services& _services;
    std::shared_ptr<platform::LocalStore> _store;
    std::optional<std::vector<bool>> _flags;
    std::optional<PageMap> _pageMap;
    int _held = 0;
    // The last page this session wrote (0: none yet, or the write failed).
    int _writtenPage = 0;
    // The flags as they were set up while the store could not read its file. What the user
    // changed since is told apart from them, and laid over the stored list once the file can be
    // read.
    std::optional<std::vector<bool>> _unreadBase;
    // Pages set since the last save that reached the disk: a save writes only these over the
    // stored list, so it keeps what another copy of the app saved meanwhile.
    std::set<int> _changed;
    std::function<void(bool)> _onSave;
    bool _savePending = false;
};

}  // namespace app
