#include "runtime/BundlePath.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace rt {

std::string canonicalFolder(const std::string& folder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(folder.empty() ? "." : folder, ec);
    if (ec) return {};
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    std::string out = (ec ? absolute.lexically_normal() : canonical).string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string pathInside(const std::string& folder, const std::string& path) {
    if (path.empty()) return {};
    return pathInsideCanonical(canonicalFolder(folder), path);
}

std::string pathInsideCanonical(const std::string& dir, const std::string& path) {
    if (path.empty() || dir.empty()) return {};
    fs::path p(path);
    if (p.has_root_name()) return {};
    // weakly_canonical follows every link that exists and normalises the rest, so neither ".."
    // nor a link inside the folder can lead out of it unseen.
    std::error_code ec;
    std::string full = fs::weakly_canonical(p.is_absolute() ? p : fs::path(dir) / p, ec).string();
    if (ec) return {};
    std::string prefix = dir == "/" ? dir : dir + "/";
    bool inside = full.size() > prefix.size() && full.compare(0, prefix.size(), prefix) == 0;
    return inside ? full : std::string();
}

}  // namespace rt
