#include "platform/sdl/StoreServices.h"

// Android's services: the package comes from Play. Play's in-app review (ReviewManager) and an
// ACTION_SEND share are the activity's Java side, reached through JNI once it is written.

namespace platform::sdl {

std::unique_ptr<SdlPlatformServices> makePlatformServices(const SdlServiceContext& context) {
    return std::make_unique<StoreServices>(context, InstallerStore::GooglePlay, AppIdKind::Android,
                                           "the activity's Java side");
}

}  // namespace platform::sdl
