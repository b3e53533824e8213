#include "platform/sdl/SdlFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

namespace platform::sdl {

namespace {
// `path` made canonical (links followed) when it lies strictly inside `dir`, else empty.
std::string canonicalInside(const fs::path& path, const std::string& dir) {
    std::error_code ec;
    std::string full = fs::weakly_canonical(path, ec).string();
    if (ec || full.size() <= dir.size() || full.compare(0, dir.size(), dir) != 0 ||
        full[dir.size()] != '/')
        return {};
    return full;
}
}  // namespace

SdlFiles::SdlFiles(const std::string& installDir, Post post) : _post(std::move(post)) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::absolute(installDir, ec), ec);
    _dir = (ec ? fs::path(installDir) : p).string();
    while (_dir.size() > 1 && _dir.back() == '/') _dir.pop_back();
}

std::string SdlFiles::resolve(const std::string& relative) const {
    if (relative.empty()) return {};
    fs::path rel(relative);
    if (rel.is_absolute() || rel.has_root_name()) return {};
    return canonicalInside(fs::path(_dir) / rel, _dir);
}

// Resolves like resolve(), and also takes back an absolute path that resolve() gave.
std::string SdlFiles::inside(const std::string& path) const {
    if (!fs::path(path).is_absolute()) return resolve(path);
    return canonicalInside(path, _dir);
}

void SdlFiles::loadText(const std::string& path, std::function<void(std::string)> onComplete,
                        std::function<void(LoadError)> onError) {
    auto fail = [&](LoadError error) {
        _post([onError = std::move(onError), error] {
            if (onError) onError(error);
        });
    };
    std::string full = inside(path);
    if (full.empty()) return fail(LoadError::Security);
    std::error_code ec;
    if (!fs::is_regular_file(full, ec)) return fail(LoadError::IO);
    auto size = fs::file_size(full, ec);
    if (ec || size > kMaxTextBytes) return fail(LoadError::IO);
    std::ifstream in(full, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in.is_open() || in.bad()) return fail(LoadError::IO);
    _post([onComplete = std::move(onComplete), t = text.str()]() mutable {
        if (onComplete) onComplete(std::move(t));
    });
}

}  // namespace platform::sdl
