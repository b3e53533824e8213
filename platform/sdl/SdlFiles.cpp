/*
 * Confines paths to the bundle folder and reads small text files whole during the call, posting
 * either the text or an error. A path outside gives Security; a missing, oversized or unreadable
 * file gives IO.
 */
#include "platform/sdl/SdlFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "runtime/BundlePath.h"

namespace fs = std::filesystem;

namespace platform::sdl {

SdlFiles::SdlFiles(const std::string& installDir, Post post)
    : _dir(rt::canonicalFolder(installDir)), _post(std::move(post)) {}

std::string SdlFiles::resolve(const std::string& relative) const {
    // Stricter than loadText(): even an absolute path inside the folder gives an empty string.
    if (fs::path(relative).is_absolute()) return {};
    return rt::pathInside(_dir, relative);
}

void SdlFiles::loadText(const std::string& path, std::function<void(std::string)> onComplete,
                        std::function<void(LoadError)> onError) {
    // Moves onError away, so it may run only once; each use returns at once.
    auto fail = [&](LoadError error) {
        _post([onError = std::move(onError), error] {
            if (onError) onError(error);
        });
    };
    // An absolute path is taken back when it lies inside the folder (one that resolve() gave).
    std::string full = rt::pathInside(_dir, path);
    if (full.empty()) return fail(LoadError::Security);
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return fail(LoadError::IO);
    auto size = fs::file_size(full, ec);
    if (ec || size > kMaxTextBytes) return fail(LoadError::IO);
    std::ifstream in(full, std::ios::binary);
    std::ostringstream text;
    // An empty file sets failbit on `text`, not `in`, so it still loads as an empty string.
    if (in) text << in.rdbuf();
    if (!in.is_open() || in.bad()) return fail(LoadError::IO);
    _post([onComplete = std::move(onComplete), t = text.str()]() mutable {
        if (onComplete) onComplete(std::move(t));
    });
}

}  // namespace platform::sdl
