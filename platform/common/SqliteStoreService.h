#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"
#include "platform/common/SqliteStore.h"

namespace platform {

// Stores by name in one data folder: the store NAME is the file <dataDir>/NAME.sqlite. A name
// becomes part of a path, so only [A-Za-z0-9_.-] without a leading dot is accepted; any other
// name gets a store in memory only, with a line in the log.
class SqliteStoreService : public StoreService {
  public:
    SqliteStoreService(std::string dataDir, Log* log);

    std::shared_ptr<LocalStore> open(const std::string& name) override;
    std::string dataDir() const override { return _dataDir; }

    // Makes every write of every store of this service fail (as a full or refused disk would).
    void setFailWrites(bool fail) { *_failWrites = fail; }
    bool failWrites() const { return *_failWrites; }
    // How long the stores opened from now on wait for a lock another program holds.
    void setBusyTimeout(int ms) { _busyTimeoutMs = ms; }

    static bool validName(const std::string& name);
    // The file for a store name; empty for a refused name.
    std::string fileFor(const std::string& name) const;
    // Names in the order they were first opened.
    const std::vector<std::string>& openedNames() const { return _order; }

  private:
    std::string _dataDir;
    Log* _log;
    std::shared_ptr<bool> _failWrites = std::make_shared<bool>(false);
    int _busyTimeoutMs = SqliteStore::kBusyTimeoutMs;
    std::map<std::string, std::shared_ptr<SqliteStore>> _stores;
    std::vector<std::string> _order;
};

}  // namespace platform
