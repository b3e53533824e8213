/*
 * Asks the store for the files of the databases it has opened, and scans its data folder only when
 * that gives none.
 */
#include "platform/common/StoreFile.h"

#include <filesystem>

namespace platform {

std::optional<std::string> appStoreFile(const SqliteStoreService& store) {
    for (const auto& name : store.openedNames())
        if (auto file = store.fileFor(name); !file.empty()) return file;
    std::error_code ec;
    std::optional<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(store.dataDir(), ec)) {
        if (entry.path().extension() != ".sqlite") continue;
        // With a second .sqlite file the choice is unclear, so neither is returned.
        if (found) return std::nullopt;
        found = entry.path().string();
    }
    return found;
}

}  // namespace platform
