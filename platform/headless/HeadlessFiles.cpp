#include "platform/headless/HeadlessFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platform {

HeadlessFiles::HeadlessFiles(std::string installDir, Post post) : _post(std::move(post)) {
    std::error_code ec;
    fs::path dir = fs::absolute(installDir, ec);
    _dir = (ec ? fs::path(installDir) : dir).lexically_normal().string();
    while (_dir.size() > 1 && _dir.back() == '/') _dir.pop_back();
}

std::string HeadlessFiles::resolve(const std::string& relative) const {
    if (relative.empty()) return {};
    fs::path p(relative);
    if (p.is_absolute() || p.has_root_name()) return {};
    fs::path normal = p.lexically_normal();
    // After normalisation a path that climbs out of the folder starts with "..".
    if (normal.empty() || *normal.begin() == "..") return {};
    return (fs::path(_dir) / normal).lexically_normal().string();
}

void HeadlessFiles::loadText(const std::string& path, std::function<void(std::string)> onComplete,
                             std::function<void(LoadError)> onError) {
    auto fail = [&](LoadError error) {
        _post([onError = std::move(onError), error] {
            if (onError) onError(error);
        });
    };
    std::string file;
    if (fs::path(path).is_absolute()) {
        // An absolute path is accepted when it lies inside the folder (one that resolve() gave).
        fs::path normal = fs::path(path).lexically_normal();
        fs::path rel = normal.lexically_relative(_dir);
        if (!rel.empty() && *rel.begin() != "..") file = normal.string();
    } else {
        file = resolve(path);
    }
    if (file.empty()) return fail(LoadError::Security);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail(LoadError::IO);
    auto size = fs::file_size(file, ec);
    if (ec || size > kMaxTextBytes) return fail(LoadError::IO);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return fail(LoadError::IO);
    _post([onComplete = std::move(onComplete), content = text.str()]() mutable {
        if (onComplete) onComplete(std::move(content));
    });
}

}  // namespace platform
