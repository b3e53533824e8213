#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Services.h"

namespace platform::sdl {

// The files of the installed bundle. Paths come from content, so anything that would leave the
// bundle folder (an absolute path elsewhere, "..", a link pointing outside) is refused. Loads
// complete through `post`, after the call, as they would where reading is asynchronous.
class SdlFiles : public Files {
  public:
    using Post = std::function<void(std::function<void()>)>;
    // Larger text files are refused: the app reads small packaged lists only.
    static constexpr std::uintmax_t kMaxTextBytes = 1024 * 1024;

    SdlFiles(const std::string& installDir, Post post);

    std::string installDir() const override { return _dir; }
    std::string resolve(const std::string& relative) const override;
    void loadText(const std::string& path, std::function<void(std::string)> onComplete,
                  std::function<void(LoadError)> onError) override;

  private:
    std::string _dir;  // canonical, without a trailing separator
    Post _post;
};

}  // namespace platform::sdl
