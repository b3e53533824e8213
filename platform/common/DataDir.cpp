/*
 * Builds folder paths from environment variables, counting an empty variable as unset; it does not
 * create the folders.
 */
#include "platform/common/DataDir.h"

#include <cstdlib>
#include <filesystem>

namespace platform {

std::string defaultDataDir() {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    // With XDG_DATA_HOME unset and HOME=/home/u this gives /home/u/.local/share/Lectern/lectern.
    return (base / kPrefOrg / kPrefApp).string();
}

std::string cacheDir(const std::string& dataDir) {
    // Only an absolute path is taken; a relative or empty value falls through to HOME, so
    // HOME=/home/u gives /home/u/.cache/lectern.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        return (std::filesystem::path(xdg) / kPrefApp).string();
    if (const char* home = std::getenv("HOME"); home && *home)
        return (std::filesystem::path(home) / ".cache" / kPrefApp).string();
    if (!dataDir.empty()) return (std::filesystem::path(dataDir) / "cache").string();
    return {};
}

}  // namespace platform
