/*
 * Reads small files under a size cap and replaces them through a temporary file and a rename. Both
 * work on a descriptor that Descriptor closes on every early return, and both report failure
 * through an optional error text, so a caller may pass null.
 */
#include "platform/common/CheckedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

void fail(std::string* error, const std::string& why) {
    if (error) *error = why;
}

// Closes a descriptor when it leaves scope.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop goes on from `done`; one
        // interrupted by a signal is tried again.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::optional<std::string> CheckedFile::read(const std::string& path, std::size_t cap,
                                             std::string* error) {
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (file.fd < 0) {
        fail(error, std::strerror(errno));
        return std::nullopt;
    }
    // Asks the open descriptor, not the path, so the checks and the reads concern the same file
    // even if the name is changed meanwhile.
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        fail(error, std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        fail(error, "not a regular file");
        return std::nullopt;
    }
    if (static_cast<unsigned long long>(info.st_size) > cap) {
        fail(error, "larger than " + std::to_string(cap) + " bytes");
        return std::nullopt;
    }
    // The size can still grow while it is read: no more than the cap and one byte is taken.
    std::string bytes(cap + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            fail(error, std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // With a cap of 4096 the buffer holds 4097 bytes: filling it proves the file too large, while
    // exactly 4096 passes.
    if (got > cap) {
        fail(error, "larger than " + std::to_string(cap) + " bytes");
        return std::nullopt;
    }
    bytes.resize(got);
    return bytes;
}

bool CheckedFile::replace(const std::string& path, const std::string& suffix,
                          const std::string& bytes, std::string* error) {
    const std::string temp = path + suffix;
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    Descriptor file{::open(temp.c_str(), flags, 0600)};
    if (file.fd < 0 && errno == EEXIST) {
        // What an ended run left, or a link someone put there: it goes, its target untouched.
        ::unlink(temp.c_str());
        // Still exclusive, so if the name is taken again in between, this fails rather than
        // opening what is there.
        file.fd = ::open(temp.c_str(), flags, 0600);
    }
    if (file.fd < 0) {
        fail(error, temp + ": " + std::strerror(errno));
        return false;
    }
    // The sync comes before the rename, so that `path` is not switched to contents whose writing
    // to disk has failed.
    if (!writeAll(file.fd, bytes) || ::fsync(file.fd) != 0) {
        fail(error, temp + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    ::close(file.fd);
    // Keeps the destructor from closing the same number again, which by then could belong to
    // another file.
    file.fd = -1;
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        fail(error, path + ": " + std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform
