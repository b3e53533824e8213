/*
 * Finds the bundle's path and turns it into a byte source. A directory gives a folder source; any
 * other path must open through SDL and report its size to become an archive source.
 */
#include "platform/sdl/SdlBundle.h"

#include <SDL.h>

#include <filesystem>

#include "runtime/ArchiveSource.h"
#include "runtime/BundleError.h"
#include "runtime/FolderSource.h"

namespace platform::sdl {

namespace {

class RwReader : public rt::ArchiveReader {
  public:
    RwReader(SDL_RWops* rw, uint64_t size) : _rw(rw), _size(size) {}
    ~RwReader() override { SDL_RWclose(_rw); }
    uint64_t size() const override { return _size; }
    bool readAt(uint64_t offset, char* out, size_t n) override {
        // The subtraction cannot wrap once offset is within the size, whereas offset + n could.
        // With size 100 and offset 90, n = 10 passes and n = 11 fails.
        if (offset > _size || n > _size - offset) return false;
        if (SDL_RWseek(_rw, static_cast<Sint64>(offset), RW_SEEK_SET) < 0) return false;
        return SDL_RWread(_rw, out, 1, n) == n;
    }

  private:
    SDL_RWops* _rw;
    uint64_t _size;
};

}  // namespace

std::string defaultBundlePath() {
    std::string base;
    if (char* path = SDL_GetBasePath()) {
        base = path;
        SDL_free(path);
    }
    // Without a base path (Android) the archive's name is looked up inside the package.
    if (base.empty()) return "assets.lpk";
    return rt::bundleNextTo(base);
}

std::shared_ptr<const rt::ByteSource> openBundle(const std::string& path) {
    std::error_code ec;
    // With an error_code, a missing path yields false instead of throwing, so it still gets its
    // try through SDL.
    if (std::filesystem::is_directory(path, ec)) return std::make_shared<rt::FolderSource>(path);
    std::unique_ptr<rt::ArchiveReader> reader;
    if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
        Sint64 size = SDL_RWsize(rw);
        // RwReader takes over the handle and closes it when destroyed; without a size no reader
        // exists, so it is closed here.
        if (size >= 0)
            reader = std::make_unique<RwReader>(rw, static_cast<uint64_t>(size));
        else
            SDL_RWclose(rw);
    }
    if (!reader)
        throw rt::BundleError("lectern: " + path +
                              ": no bundle there (neither a folder nor an archive)");
    return std::make_shared<rt::ArchiveSource>(std::move(reader), path);
}

}  // namespace platform::sdl
