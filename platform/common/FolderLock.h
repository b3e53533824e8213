#pragma once
#include <string>

namespace platform {

// An advisory lock on a data folder, held for as long as this object lives: one lock file in the
// folder, locked with flock(2). The kernel drops the lock when the process ends however it ends,
// so a killed copy never leaves the folder locked.
class FolderLock {
  public:
    enum class State {
        Held,         // this object holds the folder
        Taken,        // another open of the lock file holds it (another copy of the app)
        Unavailable,  // the lock file cannot be made or locked (a read-only folder, no folder)
    };

    static constexpr const char* kFileName = "lectern.lock";

    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return _state; }
    const std::string& file() const { return _file; }
    // Why the lock is unavailable; empty otherwise.
    const std::string& error() const { return _error; }

  private:
    void release();

    std::string _file;
    int _fd = -1;
    State _state = State::Unavailable;
    std::string _error;
};

}  // namespace platform
