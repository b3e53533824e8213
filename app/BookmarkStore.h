#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

// The bookmark flags of `Lectern::arrBookMe` and their home in the local persistent store
// `Lectern::so_Bookmark`: entry k is page k's flag, entry 0 belongs to no page. Every change is
// written through at once; nothing is saved at exit.
class BookmarkStore {
  public:
    static constexpr const char* kKey = "arrBookMe";
    // The page the reader showed last, beside the flags in the same store.
    static constexpr const char* kLastPageKey = "lastPage";

    // Opens the store named `storeName` once per process; returns whether it is open. A store
    // that cannot be opened leaves everything in memory only.
    static bool openStore(const std::string& storeName);

    // Opens the store named `storeName` (once per process), takes the stored flags, or a new
    // list when there are none, and matches its length to pageCount + 1 at its end, so a stored
    // flag keeps its page. Saves when the list was made or its length changed; returns whether
    // it saved. A store that cannot read its file just now gets no write: the stored list is
    // read again at the first save and this run's changes are laid over it.
    static bool setUpArray(int pageCount, const std::string& storeName);

    // Writes the whole list under the key and the store to disk now. Returns whether the disk
    // write succeeded; the app ignores a failure, the flags in memory keep the change and the
    // next save writes them all again.
    static bool saveToDisk();

    // A removal that can still be undone: page k's flag is false in memory, yet every save keeps
    // it set on disk until the removal is committed, so a kill before then loses no bookmark.
    // Holding a second removal commits the first.
    static void holdRemoval(int page);
    // The held page (0 for none).
    static int heldRemoval();
    // Sets the held page's flag again and forgets the removal; returns the page (0 for none).
    static int undoRemoval();
    // Forgets the hold and saves, so the removal reaches the disk.
    static void commitRemoval();

    // Page k's flag; false for a page the list does not cover.
    static bool flag(int page);
    // Sets page k's flag without saving; a page the list does not cover is ignored.
    static void setFlag(int page, bool value);
    // The page count N the list covers (its length less entry 0); 0 before set-up.
    static int pageCount();

    // The stored last page when it is a whole number from 1 to pageCount, else 0 (also with no
    // store).
    static int lastPage(int pageCount);
    // Keeps `page` as the last page: written through at once, but only when it differs from
    // what was written last, so the many refreshes of one page cost one write. A failed write is
    // ignored and tried again on the next call. Never writes the flags' key.
    static bool rememberPage(int page);
    // Forgets what was written (a new app in the same process).
    static void forgetRememberedPage();

    // A stored value as flags: a JSON list of booleans, else nothing.
    static std::optional<std::vector<bool>> decode(const std::string& json);
    static std::string encode(const std::vector<bool>& flags);

  private:
    static bool takeInStored();
};

}  // namespace app
