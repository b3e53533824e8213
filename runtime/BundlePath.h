#pragma once
#include <string>

namespace rt {

// The one rule for a file named by the bundle (the library, the packaged list, a logo): the
// path is resolved against the bundle folder with every link followed, and it is accepted only
// when the result still lies strictly inside that folder. Returns the resolved path, or an empty
// text when the path leaves the folder or cannot be resolved. `folder` may itself be relative or
// reached through a link; an absolute `path` is accepted when it resolves inside the folder.
std::string pathInside(const std::string& folder, const std::string& path);

// Same, for a folder already made canonical by canonicalFolder(): a bundle resolves its own
// folder once, not again for every file.
std::string pathInsideCanonical(const std::string& canonical, const std::string& path);

// The folder made absolute and canonical (links followed), without a trailing separator.
std::string canonicalFolder(const std::string& folder);

}  // namespace rt
