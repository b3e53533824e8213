/*
 * Serves the bundle's bytes from a folder on disk. Every public lookup normalises the name first.
 * Existence checks then try directory listings, filled on first use and kept for the object's
 * life, and go to the disk only when those do not settle the answer. Reading takes the disk route
 * each time, through filePath.
 */
#include "runtime/FolderSource.h"

#include <dirent.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "runtime/BundlePath.h"

namespace fs = std::filesystem;

namespace rt {

// The loop stops at one character, so "assets//" becomes "assets" while "/" stays itself.
FolderSource::FolderSource(const std::string& dir) : _dir(dir), _canonical(canonicalFolder(dir)) {
    while (_dir.size() > 1 && _dir.back() == '/') _dir.pop_back();
}

const FolderSource::Listing& FolderSource::listing(const std::string& folder) const {
    auto found = _listings.find(folder);
    if (found != _listings.end()) return found->second;
    // The entry is made before the folder is opened, so one that cannot be opened is remembered as
    // empty and not tried again. Map references survive later insertions, so the result stays
    // valid.
    Listing& l = _listings[folder];
    std::string at = folder.empty() ? _canonical : _canonical + "/" + folder;
    DIR* dir = opendir(at.c_str());
    if (!dir) return l;
    // The type comes with each entry of the listing, so nothing is looked up file by file;
    // only a file system that does not give it is asked, without following links.
    while (const dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (lstat((at + "/" + name).c_str(), &st) != 0) continue;
            // DT_LNK here stands for anything neither file nor folder; it enters neither set,
            // which leaves the name to be resolved on disk.
            type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
        }
        if (type == DT_REG)
            l.files.insert(std::move(name));
        else if (type == DT_DIR)
            l.dirs.insert(std::move(name));
    }
    closedir(dir);
    return l;
}

bool FolderSource::plainFile(const std::string& name) const {
    if (_canonical.empty()) return false;
    // Held for the whole walk, since listing() may add to the shared map.
    std::lock_guard<std::mutex> lock(_mutex);
    std::string folder;
    size_t start = 0;
    // For "sounds/a.opus" this finds "sounds" among the top's folders, then the last line looks
    // for "a.opus" among the files of "sounds".
    for (size_t slash = name.find('/'); slash != std::string::npos;
         start = slash + 1, slash = name.find('/', start)) {
        std::string part = name.substr(start, slash - start);
        if (!listing(folder).dirs.count(part)) return false;
        folder += (folder.empty() ? "" : "/") + part;
    }
    return listing(folder).files.count(name.substr(start)) > 0;
}

bool FolderSource::refuses(const std::string& name) const {
    std::string normal = normalBundleName(name);
    if (normal.empty()) return true;
    return !plainFile(normal) && pathInsideCanonical(_canonical, normal).empty();
}

std::string FolderSource::filePath(const std::string& name) const {
    std::string normal = normalBundleName(name);
    if (normal.empty()) return {};
    // Links are followed first, so one that points out of the folder is refused here.
    std::string full = pathInsideCanonical(_canonical, normal);
    // With an error code, a failed check yields false instead of throwing.
    std::error_code ec;
    if (full.empty() || !fs::is_regular_file(full, ec)) return {};
    return full;
}

bool FolderSource::contains(const std::string& name) const {
    std::string normal = normalBundleName(name);
    if (normal.empty()) return false;
    return plainFile(normal) || !filePath(normal).empty();
}

std::optional<std::string> FolderSource::read(const std::string& name) const {
    std::string full = filePath(name);
    if (full.empty()) return std::nullopt;
    // One read of the whole file into a text of its size.
    std::ifstream in(full, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // The stream was opened at its end, so this position is the size; a failure gives -1, which
    // must not reach the cast below.
    std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    // A file that shrank since it was measured gives nullopt, not partial bytes.
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

}  // namespace rt
