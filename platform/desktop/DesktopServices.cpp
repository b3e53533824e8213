/*
 * Joins the desktop's rating and sharing services to the SDL host, which gets them as one object
 * built from its context.
 */
#include "platform/desktop/DesktopServices.h"

#include "platform/desktop/DesktopScriptInput.h"

namespace platform::desktop {

namespace {

// The prompt and clock options stay empty, so the rating service draws its own prompt and reads
// the system clock.
DesktopRating::Options ratingOptions(const sdl::SdlServiceContext& context) {
    DesktopRating::Options options;
    options.dataDir = context.dataDir;
    options.applicationId = context.applicationId;
    return options;
}

}  // namespace

DesktopServices::DesktopServices(const sdl::SdlServiceContext& context)
    : _rating(context.log, context.post, context.browser, ratingOptions(context)),
      _share(context.log, context.browser, context.dataDir) {}

// The stream keeps a reference to the host, which must outlive it.
std::unique_ptr<std::streambuf> DesktopServices::scriptInput(int fd, sdl::SdlHost& host) {
    return std::make_unique<DesktopScriptInput>(fd, host);
}

}  // namespace platform::desktop

namespace platform::sdl {

std::unique_ptr<SdlPlatformServices> makePlatformServices(const SdlServiceContext& context) {
    return std::make_unique<desktop::DesktopServices>(context);
}

}  // namespace platform::sdl
