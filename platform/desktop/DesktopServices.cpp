/*
 * Builds the desktop's rating and share services from the SDL context and returns them as the
 * platform's service set.
 */
#include "platform/desktop/DesktopServices.h"

namespace platform::desktop {

namespace {

// Prompt and clock stay empty, so the rating service draws its own prompt and reads the system
// clock.
DesktopRating::Options ratingOptions(const sdl::SdlServiceContext& context) {
    DesktopRating::Options options;
    options.dataDir = context.dataDir;
    options.applicationId = context.applicationId;
    return options;
}

}  // namespace

DesktopServices::DesktopServices(const sdl::SdlServiceContext& context)
    : _rating(context.log, context.post, context.browser, context.recorder, ratingOptions(context)),
      _share(context.log, context.browser, context.dataDir, context.recorder) {}

}  // namespace platform::desktop

namespace platform::sdl {

std::unique_ptr<SdlPlatformServices> makePlatformServices(const SdlServiceContext& context) {
    return std::make_unique<desktop::DesktopServices>(context);
}

}  // namespace platform::sdl
