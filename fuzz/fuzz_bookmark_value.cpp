// A stored value of the bookmark store, as the app takes it in at start: the input is the value
// under the flags' key, and the value under the last page's key. A value that is not a list of
// booleans counts as absent; a list is matched to the page count without moving or losing a
// flag of a page the book has, what is saved decodes to the flags in memory, and the encoding
// is the canonical JSON of the list. The last page is a whole number from 1 to the page count,
// else none.
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/BookmarkStore.h"
#include "app/Session.h"
#include "fuzz/FuzzCheck.h"
#include "platform/Services.h"

namespace {

using app::BookmarkStore;
using lectern::fuzz::require;

constexpr int kPages = 75;
constexpr const char* kStoreName = "tarsilo_ar_en";

// The store's values in memory: the decoding, not the file, is under test here.
class ValueStore : public platform::LocalStore {
  public:
    std::map<std::string, std::string> values;
    std::optional<std::string> get(const std::string& key) override {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void set(const std::string& key, const std::string& json) override { values[key] = json; }
    bool flush() override { return true; }
};

class ValueStoreService : public platform::StoreService {
  public:
    std::shared_ptr<ValueStore> store = std::make_shared<ValueStore>();
    std::shared_ptr<platform::LocalStore> open(const std::string&) override { return store; }
    std::string dataDir() const override { return {}; }
};

void checkCodec(const std::string& text, const std::optional<std::vector<bool>>& flags) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (!flags) return;
    require(parsed.is_array(), "decoded flags from a value that is not a list");
    require(BookmarkStore::encode(*flags) == parsed.dump(), "the encoding is not the list's own");
    require(BookmarkStore::decode(BookmarkStore::encode(*flags)) == flags,
            "the flags do not survive their encoding");
}

void checkSetUp(const BookmarkStore& bookmarks, const std::optional<std::vector<bool>>& stored,
                ValueStore& store) {
    require(bookmarks.pageCount() == kPages, "the list does not cover the book");
    for (int page = 0; page <= kPages; ++page) {
        bool was = stored && static_cast<size_t>(page) < stored->size() && (*stored)[page];
        require(bookmarks.flag(page) == was, "page " + std::to_string(page) + " changed");
    }
    auto saved = BookmarkStore::decode(store.values.at(BookmarkStore::kKey));
    require(saved && saved->size() == kPages + 1, "the saved list does not cover the book");
    for (int page = 0; page <= kPages; ++page)
        require((*saved)[page] == bookmarks.flag(page), "the saved list differs from memory");
}

void checkLastPage(const BookmarkStore& bookmarks, const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    int expected = 0;
    if (parsed.is_number_integer()) {
        auto n = parsed.get<long long>();
        if (parsed.is_number_unsigned() && parsed.get<unsigned long long>() > kPages) n = 0;
        if (n >= 1 && n <= kPages) expected = static_cast<int>(n);
    }
    require(bookmarks.lastPage(kPages) == expected, "the last page is not the stored one");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = lectern::fuzz::text(data, size);
    auto flags = BookmarkStore::decode(text);
    checkCodec(text, flags);

    ValueStoreService service;
    service.store->values[BookmarkStore::kKey] = text;
    service.store->values[BookmarkStore::kLastPageKey] = text;
    platform::Services services;
    services.store = &service;
    // A fresh app's session each time, as a new start takes the value in.
    app::Session session(services);
    BookmarkStore& bookmarks = session.bookmarks;
    bookmarks.setUpFlags(kPages, kStoreName);
    checkSetUp(bookmarks, flags, *service.store);
    checkLastPage(bookmarks, text);

    // A change is saved whole, and what is saved is what is in memory.
    int page = static_cast<int>(size % (kPages + 1));
    bookmarks.setFlag(page, !bookmarks.flag(page));
    require(bookmarks.saveToDisk(), "a save to a working store failed");
    auto saved = BookmarkStore::decode(service.store->values.at(BookmarkStore::kKey));
    require(saved && (*saved)[page] == bookmarks.flag(page), "the change was not saved");
    return 0;
}
