#pragma once
#include <string>

namespace platform {

// The organisation and application names of the app's preference folder. The window host passes
// the same pair to SDL_GetPrefPath, so both hosts default to one folder.
inline constexpr const char* kPrefOrg = "Lectern";
inline constexpr const char* kPrefApp = "lectern";

// The two folders the app writes to: `data` keeps what the child did (the store, the window's
// place), `cache` what can be made again (the fonts copied out of an archive). Either is empty
// when the platform knows none; nothing falls back to a folder other users can write to.
struct AppFolders {
    std::string data;
    std::string cache;
};

// The user's home folder: $HOME when it is an absolute path, else the account's entry in the
// password database; empty when neither is known.
std::string homeDir();

// The preference folder on a desktop without SDL: $XDG_DATA_HOME/ORG/APP, else
// $HOME/.local/share/ORG/APP (what SDL_GetPrefPath gives on Linux); empty when no home is known.
// Relative XDG values are ignored, as the XDG base directory rules ask.
std::string defaultDataDir();

// Where the app keeps files it can make again: $XDG_CACHE_HOME/APP, else $HOME/.cache/APP, else
// `cache` in the data folder `dataDir` when one is given, else the account's home/.cache/APP;
// empty when none of them is known.
std::string cacheDir(const std::string& dataDir);

// Both folders on a desktop; `dataOverride` (the command line's data folder) wins when given.
AppFolders desktopFolders(const std::string& dataOverride);

}  // namespace platform
