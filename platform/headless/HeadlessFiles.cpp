/*
 * Resolves paths inside one folder and reads text files from it, handing the outcome to the post
 * function rather than calling back directly. A path outside the folder gives a Security error,
 * while a missing, oversized or unreadable file gives IO.
 */
#include "platform/headless/HeadlessFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/BundlePath.h"

namespace fs = std::filesystem;

namespace platform {

HeadlessFiles::HeadlessFiles(std::string installDir, Post post)
    : _dir(rt::canonicalFolder(installDir)), _post(std::move(post)) {}

std::string HeadlessFiles::resolve(const std::string& relative) const {
    if (fs::path(relative).is_absolute()) return {};
    return rt::pathInside(_dir, relative);
}

void HeadlessFiles::loadText(const std::string& path, std::function<void(std::string)> onComplete,
                             std::function<void(LoadError)> onError) {
    // Moves onError away, so it can be used once per load; each use returns at once.
    auto fail = [&](LoadError error) {
        _post([onError = std::move(onError), error] {
            if (onError) onError(error);
        });
    };
    // An absolute path is taken back when it lies inside the folder (one that resolve() gave).
    std::string file = rt::pathInside(_dir, path);
    if (file.empty()) return fail(LoadError::Security);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail(LoadError::IO);
    auto size = fs::file_size(file, ec);
    if (ec || size > kMaxTextBytes) return fail(LoadError::IO);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed open is caught here as well. An empty file passes, since copying nothing sets the
    // fail bit of the output stream only.
    if (!in && !in.eof()) return fail(LoadError::IO);
    _post([onComplete = std::move(onComplete), content = text.str()]() mutable {
        if (onComplete) onComplete(std::move(content));
    });
}

}  // namespace platform
