#include "platform/common/DataDir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace platform {

namespace {

// An environment variable that names an absolute path, or empty: a relative value would point
// somewhere different with every working folder.
std::string absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value == '/' ? std::string(value) : std::string();
}

}  // namespace

std::string homeDir() {
    if (std::string home = absoluteEnv("HOME"); !home.empty()) return home;
    // Apps started by a service manager (or with an emptied environment) may have no HOME.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

std::string defaultDataDir() {
    std::filesystem::path base;
    if (std::string xdg = absoluteEnv("XDG_DATA_HOME"); !xdg.empty()) {
        base = xdg;
    } else if (std::string home = homeDir(); !home.empty()) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        return {};
    }
    return (base / kPrefOrg / kPrefApp).string();
}

std::string cacheDir(const std::string& dataDir) {
    if (std::string xdg = absoluteEnv("XDG_CACHE_HOME"); !xdg.empty())
        return (std::filesystem::path(xdg) / kPrefApp).string();
    if (std::string home = absoluteEnv("HOME"); !home.empty())
        return (std::filesystem::path(home) / ".cache" / kPrefApp).string();
    // Without a home in the environment, a data folder given keeps the cache too, so that such a
    // run writes nowhere else.
    if (!dataDir.empty()) return (std::filesystem::path(dataDir) / "cache").string();
    if (std::string home = homeDir(); !home.empty())
        return (std::filesystem::path(home) / ".cache" / kPrefApp).string();
    return {};
}

AppFolders desktopFolders(const std::string& dataOverride) {
    AppFolders folders;
    folders.data = dataOverride.empty() ? defaultDataDir() : dataOverride;
    folders.cache = cacheDir(dataOverride);
    return folders;
}

}  // namespace platform
