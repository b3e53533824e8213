#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "runtime/ArchiveReader.h"
#include "runtime/ByteSource.h"

namespace rt {

// The bundle packed into one file, as a phone's package holds it (the format is in
// docs/BUNDLE.md: a small index of names, offsets and sizes, then the files' bytes, stored as
// they are). The index is read and checked once, at open; each read then costs one seek.
class ArchiveSource : public ByteSource {
  public:
    static constexpr char kMagic[8] = {'L', 'C', 'T', 'N', 'P', 'A', 'K', '1'};
    // More entries than any bundle has: a count beyond it is a damaged header.
    static constexpr uint32_t kMaxEntries = 1'000'000;

    // Throws BundleError with one line naming `where` when the bytes are not an archive.
    ArchiveSource(std::unique_ptr<ArchiveReader> reader, std::string where);

    const std::string& where() const override { return _where; }
    std::optional<std::string> read(const std::string& name) const override;
    bool contains(const std::string& name) const override;
    size_t entryCount() const { return _entries.size(); }

  private:
    struct Entry {
        uint64_t offset = 0, size = 0;
    };
    [[noreturn]] void fail(const std::string& why) const;

    std::string _where;
    std::unique_ptr<ArchiveReader> _reader;
    std::map<std::string, Entry> _entries;
    // Recordings may be decoded on a worker while the UI thread reads a picture.
    mutable std::mutex _mutex;
};

}  // namespace rt
