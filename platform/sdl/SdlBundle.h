#pragma once
#include <memory>
#include <string>

#include "runtime/ByteSource.h"

namespace platform::sdl {

// The bundle as the window host finds it: beside the program, through SDL_GetBasePath() (the
// app's resource folder on iOS; on Android the archive is read from the package's assets).
std::string defaultBundlePath();

// The bundle at `path`: a folder, else an archive read through SDL_RWFromFile, which on Android
// reads inside the package. Throws rt::BundleError with one line when it is neither.
std::shared_ptr<const rt::ByteSource> openBundle(const std::string& path);

}  // namespace platform::sdl
