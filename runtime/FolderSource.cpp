#include "runtime/FolderSource.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/BundlePath.h"

namespace fs = std::filesystem;

namespace rt {

FolderSource::FolderSource(const std::string& dir) : _dir(dir), _canonical(canonicalFolder(dir)) {
    while (_dir.size() > 1 && _dir.back() == '/') _dir.pop_back();
}

bool FolderSource::refuses(const std::string& name) const {
    std::string normal = normalBundleName(name);
    return normal.empty() || pathInside(_canonical, normal).empty();
}

std::string FolderSource::filePath(const std::string& name) const {
    std::string normal = normalBundleName(name);
    if (normal.empty()) return {};
    // Links are followed first, so one that points out of the folder is refused here.
    std::string full = pathInside(_canonical, normal);
    std::error_code ec;
    if (full.empty() || !fs::is_regular_file(full, ec)) return {};
    return full;
}

bool FolderSource::contains(const std::string& name) const { return !filePath(name).empty(); }

std::optional<std::string> FolderSource::read(const std::string& name) const {
    std::string full = filePath(name);
    if (full.empty()) return std::nullopt;
    std::ifstream in(full, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

}  // namespace rt
