#pragma once
#include <signal.h>
#include <sys/resource.h>

namespace app::testing {

// A file-size limit of one page for as long as it lives: it stands in for a full disk, where a
// store file's shared memory index cannot grow, so the file cannot be opened for reading.
class FileSizeLimit {
  public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &_before);
        signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = _before;
        tiny.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    void lift() {
        if (_lifted) return;
        _lifted = true;
        setrlimit(RLIMIT_FSIZE, &_before);
        signal(SIGXFSZ, SIG_DFL);
    }

  private:
    rlimit _before{};
    bool _lifted = false;
};

}  // namespace app::testing
