#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rt {

// Random access to the bytes of one archive. The desktop reads a file; a phone's host reads the
// archive where its package keeps it (on Android inside the package, through SDL).
class ArchiveReader {
  public:
    virtual ~ArchiveReader() = default;
    virtual uint64_t size() const = 0;
    // Reads exactly `n` bytes at `offset`; false when they are not all there.
    virtual bool readAt(uint64_t offset, char* out, size_t n) = 0;

    // A reader of a file on disk; null when it cannot be opened.
    static std::unique_ptr<ArchiveReader> openFile(const std::string& path);
};

}  // namespace rt
