#pragma once
#include <memory>

#include "platform/desktop/DesktopRating.h"
#include "platform/desktop/DesktopShare.h"
#include "platform/sdl/SdlPlatformServices.h"

namespace platform::desktop {

// A Linux desktop's answers to what SDL leaves to the platform: the rating service of our own
// with its prompt in the window, and sharing and mail through the desktop's mail program.
class DesktopServices : public sdl::SdlPlatformServices {
  public:
    explicit DesktopServices(const sdl::SdlServiceContext& context);

    Rating& rating() override { return _rating; }
    Share& share() override { return _share; }
    void attach(rt::Stage& stage) override { _rating.attach(&stage); }
    std::unique_ptr<std::streambuf> scriptInput(int fd, sdl::SdlHost& host) override;

  private:
    DesktopRating _rating;
    DesktopShare _share;
};

}  // namespace platform::desktop
