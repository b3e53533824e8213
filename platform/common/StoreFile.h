#pragma once
#include <optional>
#include <string>

#include "platform/common/SqliteStoreService.h"

namespace platform {

// The database file of the app's one store: the first store opened in this run, else the single
// store file an earlier run left in the data folder; nothing when that is not clear.
std::optional<std::string> appStoreFile(const SqliteStoreService& store);

}  // namespace platform
