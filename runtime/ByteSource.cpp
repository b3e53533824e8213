/*
 * Normalises names inside a bundle, opens a bundle as a folder or an archive, and picks the path
 * where a program's own bundle should be. bundleNextTo() just chooses a path, which may not exist;
 * openBundle() is where a missing one throws.
 */
#include "runtime/ByteSource.h"

#include <filesystem>
#include <vector>

#include "runtime/ArchiveSource.h"
#include "runtime/BundleError.h"
#include "runtime/FolderSource.h"

namespace fs = std::filesystem;

namespace rt {

std::string normalBundleName(const std::string& name) {
    // A NUL is refused because a C file call would take the name as ending there.
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return {};
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") {
            // Climbing out is refused even if later parts would lead back in: "a/../b" gives "b",
            // but "a/../../a/b" gives an empty name.
            if (parts.empty()) return {};
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
    return out;
}

std::shared_ptr<const ByteSource> openBundle(const std::string& path) {
    std::error_code ec;
    // With an error_code these queries return false instead of throwing, so a path that cannot be
    // examined ends in a BundleError below.
    if (fs::is_directory(path, ec)) return std::make_shared<FolderSource>(path);
    if (!fs::exists(path, ec))
        throw BundleError("lectern: " + path +
                          ": no bundle there (neither a folder nor an archive)");
    if (!fs::is_regular_file(path, ec))
        throw BundleError("lectern: " + path + ": not a bundle (neither a folder nor a file)");
    return std::make_shared<ArchiveSource>(ArchiveReader::openFile(path), path);
}

std::string bundleNextTo(const std::string& baseDir) {
    fs::path base(baseDir.empty() ? "." : baseDir);
    std::error_code ec;
    if (fs::is_regular_file(base / "assets" / "library.json", ec))
        return (base / "assets").string();
    if (fs::exists(base / "assets.lpk", ec)) return (base / "assets.lpk").string();
    // Installed under a prefix: the program in PREFIX/bin, its bundle in PREFIX/share/lectern.
    fs::path installed = (base / ".." / "share" / "lectern").lexically_normal();
    if (fs::is_regular_file(installed / "library.json", ec) ||
        fs::absolute(base, ec).lexically_normal().filename() == "bin")
        return installed.string();
    return (base / "assets").string();
}

}  // namespace rt
