/*
 * Turns an archive's index into a map from name to byte range, then answers reads from that map.
 * The constructor does all the checking and throws on the first fault, so a finished object has
 * only plain, unique names whose ranges lie within the archive. The map does not change afterwards
 * and is searched without a lock; only the reader, whose position is shared, needs the mutex.
 */
#include "runtime/ArchiveSource.h"

#include <cstring>

#include "runtime/BundleError.h"

namespace rt {

namespace {

// The lowest byte comes first: 0x34 0x12 gives 0x1234. At most 8 bytes fit the result.
uint64_t littleEndian(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

void ArchiveSource::fail(const std::string& why) const {
    throw BundleError("lectern: " + _where + ": not a bundle archive (" + why + ")");
}

ArchiveSource::ArchiveSource(std::unique_ptr<ArchiveReader> reader, std::string where)
    : _where(std::move(where)), _reader(std::move(reader)) {
    // ArchiveReader::openFile returns null for a file it cannot open, and this turns that into the
    // error.
    if (!_reader) fail("it cannot be read");
    const uint64_t total = _reader->size();
    unsigned char head[12];
    // The header is 8 bytes of signature and a 4-byte entry count.
    if (!_reader->readAt(0, reinterpret_cast<char*>(head), sizeof head)) fail("too short");
    if (std::memcmp(head, kMagic, sizeof kMagic) != 0) fail("wrong signature");
    const uint64_t count = littleEndian(head + 8, 4);
    if (count > kMaxEntries) fail("an index of " + std::to_string(count) + " entries");
    uint64_t at = sizeof head;
    for (uint64_t i = 0; i < count; ++i) {
        // Each entry is a 2-byte name length, the name, then 8 bytes of offset and 8 of size. `at`
        // steps over them as they are read.
        unsigned char len[2];
        if (!_reader->readAt(at, reinterpret_cast<char*>(len), 2)) fail("the index is cut short");
        const uint64_t nameLength = littleEndian(len, 2);
        at += 2;
        std::string name(nameLength, '\0');
        unsigned char place[16];
        if (nameLength == 0 || !_reader->readAt(at, name.data(), nameLength) ||
            !_reader->readAt(at + nameLength, reinterpret_cast<char*>(place), sizeof place))
            fail("the index is cut short");
        at += nameLength + sizeof place;
        Entry e{littleEndian(place, 8), littleEndian(place + 8, 8)};
        // Lookups normalise the name they are given, so an entry stored as "a/./b" could never be
        // found.
        if (normalBundleName(name) != name) fail("entry '" + name + "' is not a plain name");
        // Written so that offset + size cannot wrap around.
        if (e.offset > total || e.size > total - e.offset)
            fail("entry '" + name + "' lies beyond the end of the file");
        if (!_entries.emplace(name, e).second) fail("entry '" + name + "' is there twice");
    }
}

bool ArchiveSource::contains(const std::string& name) const {
    // A name that normalises to nothing is simply not found, as no entry has an empty name.
    return _entries.count(normalBundleName(name)) > 0;
}

std::optional<std::string> ArchiveSource::read(const std::string& name) const {
    auto it = _entries.find(normalBundleName(name));
    if (it == _entries.end()) return std::nullopt;
    // The constructor has held this size to the archive's length, so a damaged index cannot ask
    // for more memory than that.
    std::string bytes(it->second.size, '\0');
    // Held over the seek and the read together: another thread's seek between them would give the
    // wrong bytes.
    std::lock_guard<std::mutex> lock(_mutex);
    // An empty file is a success with no bytes; null means it is not there or could not be read.
    if (!bytes.empty() && !_reader->readAt(it->second.offset, bytes.data(), bytes.size()))
        return std::nullopt;
    return bytes;
}

}  // namespace rt
