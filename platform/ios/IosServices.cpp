#include "platform/sdl/StoreServices.h"

// iOS's services: the app comes from the App Store. SKStoreReviewController,
// UIActivityViewController and MFMailComposeViewController are the Objective-C glue, in an .mm
// file of this folder once it is written.

namespace platform::sdl {

std::unique_ptr<SdlPlatformServices> makePlatformServices(const SdlServiceContext& context) {
    return std::make_unique<StoreServices>(context, InstallerStore::AppStore, AppIdKind::IOS,
                                           "the Objective-C glue");
}

}  // namespace platform::sdl
