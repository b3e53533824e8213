#pragma once
#include <string>

namespace platform {

// The organisation and application names of the app's preference folder. The window host passes
// the same pair to SDL_GetPrefPath, so both hosts default to one folder.
inline constexpr const char* kPrefOrg = "Lectern";
inline constexpr const char* kPrefApp = "lectern";

// The preference folder on a desktop without SDL: $XDG_DATA_HOME/ORG/APP, else
// $HOME/.local/share/ORG/APP (what SDL_GetPrefPath gives on Linux); empty when neither is set.
std::string defaultDataDir();

// Where the app keeps files it can make again (the fonts copied out of an archive):
// $XDG_CACHE_HOME/APP, else $HOME/.cache/APP, else `cache` in the data folder `dataDir`; empty
// when none of them is known.
std::string cacheDir(const std::string& dataDir);

}  // namespace platform
