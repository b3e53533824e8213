/*
 * Claims a data folder by taking an exclusive flock on a file inside it, without waiting for
 * another holder. The constructor makes the whole attempt and leaves its outcome in the state and
 * error text. From then on the open descriptor is the lock: moves pass it along and release()
 * closes it.
 */
#include "platform/common/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace platform {

FolderLock::FolderLock(const std::string& folder) {
    if (folder.empty()) {
        _error = "no data folder";
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    _file = (std::filesystem::path(folder) / kFileName).string();
    // A link planted in the folder is not followed: the lock file is ours and holds nothing.
    _fd = ::open(_file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (_fd < 0) {
        _error = std::strerror(errno);
        return;
    }
    int rc;
    do {
        rc = ::flock(_fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        _state = State::Held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        _state = State::Taken;
    } else {
        _error = std::strerror(errno);
    }
    // Runs only after errno has been read, since close() may overwrite it.
    release();
}

FolderLock::~FolderLock() { release(); }

// The source is left with -1, so its destructor closes nothing and the lock carries on here.
FolderLock::FolderLock(FolderLock&& other) noexcept
    : _file(std::move(other._file)),
      _fd(std::exchange(other._fd, -1)),
      _state(std::exchange(other._state, State::Unavailable)),
      _error(std::move(other._error)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        // Closed first, or the overwritten descriptor would leak with its folder still locked.
        release();
        _file = std::move(other._file);
        _fd = std::exchange(other._fd, -1);
        _state = std::exchange(other._state, State::Unavailable);
        _error = std::move(other._error);
    }
    return *this;
}

void FolderLock::release() {
    // Closing the only descriptor of the open file drops its lock.
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

}  // namespace platform
