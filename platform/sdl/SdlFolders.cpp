#include "platform/sdl/SdlFolders.h"

#include <SDL.h>

#include <filesystem>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

#if defined(__ANDROID__) || (defined(__APPLE__) && TARGET_OS_IPHONE)
#define LECTERN_PHONE_FOLDERS 1
#else
#define LECTERN_PHONE_FOLDERS 0
#endif

namespace platform::sdl {

#if LECTERN_PHONE_FOLDERS
namespace {

std::string prefPath() {
    char* path = SDL_GetPrefPath(kPrefOrg, kPrefApp);
    if (!path) return {};
    std::string dir = path;
    SDL_free(path);
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The folder the platform empties when space runs short, which is what a cache is for.
std::string platformCache(const std::string& data) {
    namespace fs = std::filesystem;
#if defined(__ANDROID__)
    // The preference folder is the app's `files` folder; the platform's cache is its sibling.
    if (const char* internal = SDL_AndroidGetInternalStoragePath())
        return (fs::path(internal).parent_path() / "cache" / kPrefApp).string();
#else
    // The sandbox's home holds Library/Caches, which backups leave out.
    if (const char* home = SDL_getenv("HOME"); home && *home == '/')
        return (fs::path(home) / "Library" / "Caches" / kPrefApp).string();
#endif
    return data.empty() ? std::string() : (fs::path(data) / "cache").string();
}

}  // namespace
#endif

AppFolders appFolders(const std::string& dataOverride) {
#if LECTERN_PHONE_FOLDERS
    AppFolders folders;
    folders.data = dataOverride.empty() ? prefPath() : dataOverride;
    folders.cache = platformCache(folders.data);
    return folders;
#else
    return desktopFolders(dataOverride);
#endif
}

}  // namespace platform::sdl
