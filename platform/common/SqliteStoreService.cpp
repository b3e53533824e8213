/*
 * Hands out one store per name. The first open() works out the path, builds the store and
 * remembers it, even for a refused name; later calls with that name return the same object, so its
 * users share one set of values in memory.
 */
#include "platform/common/SqliteStoreService.h"

#include <filesystem>

namespace platform {

SqliteStoreService::SqliteStoreService(std::string dataDir, Log* log)
    : _dataDir(std::move(dataDir)), _log(log) {}

bool SqliteStoreService::validName(const std::string& name) {
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::string SqliteStoreService::fileFor(const std::string& name) const {
    if (!validName(name) || _dataDir.empty()) return {};
    return (std::filesystem::path(_dataDir) / (name + ".sqlite")).string();
}

std::shared_ptr<LocalStore> SqliteStoreService::open(const std::string& name) {
    if (auto it = _stores.find(name); it != _stores.end()) return it->second;
    std::string file = fileFor(name);
    if (file.empty() && _log) {
        _log->line(validName(name) ? "store " + name + ": no data folder, kept in memory only"
                                   : "store name refused (kept in memory only): " + name);
    }
    // The pointer _failWrites is shared, so setFailWrites() also reaches stores already open,
    // while the timeout is passed as a number and stays as it was at opening.
    auto store = std::make_shared<SqliteStore>(name, file, _log, _failWrites, _busyTimeoutMs);
    _stores[name] = store;
    _order.push_back(name);
    return store;
}

}  // namespace platform
