#include "runtime/ArchiveReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace rt {

namespace {

class FileReader : public ArchiveReader {
  public:
    FileReader(std::FILE* file, uint64_t size) : _file(file), _size(size) {}
    ~FileReader() override { std::fclose(_file); }
    uint64_t size() const override { return _size; }
    bool readAt(uint64_t offset, char* out, size_t n) override {
        // Subtracting instead of adding keeps a huge offset or length from wrapping past the
        // check.
        if (offset > _size || n > _size - offset) return false;
        if (std::fseek(_file, static_cast<long>(offset), SEEK_SET) != 0) return false;
        return std::fread(out, 1, n, _file) == n;
    }

  private:
    std::FILE* _file;
    uint64_t _size;
};

}  // namespace

std::unique_ptr<ArchiveReader> ArchiveReader::openFile(const std::string& path) {
    // Opened without waiting, so that a FIFO or a device named as the bundle answers at once
    // instead of holding the start until something writes to it; judged by what was opened.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0) {
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<FileReader>(f, static_cast<uint64_t>(size));
}

}  // namespace rt
