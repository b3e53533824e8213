/*
 * Passes a setting on to applySetting and picks the installer store: ratingStore wins when set,
 * else the platform kind decides, with Other as the fallback.
 */
#include "platform/headless/HeadlessConfig.h"

namespace platform {

bool HeadlessConfig::apply(const std::string& key, const std::string& value, std::string& error) {
    return applySetting(*this, key, value, error);
}

InstallerStore HeadlessConfig::installerStore() const {
    if (ratingStore) return *ratingStore;
    if (platformKind == "Android") return InstallerStore::GooglePlay;
    if (platformKind == "iOS") return InstallerStore::AppStore;
    return InstallerStore::Other;
}

}  // namespace platform
