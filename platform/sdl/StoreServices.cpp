/*
 * Answers rating and sharing calls as far as C++ alone can: the store id is kept, the review
 * prompt and mail composer throw ServiceError, and a share is merely logged.
 */
#include "platform/sdl/StoreServices.h"

#include <utility>

namespace platform::sdl {

StoreServices::StoreServices(const SdlServiceContext& context, InstallerStore store,
                             AppIdKind idKind, std::string missing)
    : _log(context.log), _store(store), _idKind(idKind), _missing(std::move(missing)) {}

void StoreServices::setApplicationId(const std::string& id, AppIdKind kind) {
    // An id meant for another kind of store is dropped silently, and applicationId() keeps its
    // earlier value.
    if (kind == _idKind) _applicationId = id;
}

void StoreServices::showRatingDialog() {
    throw ServiceError("the store's review prompt needs " + _missing);
}

void StoreServices::share(const ShareRequest& /*request*/) {
    _log.line("share: no share sheet without " + _missing);
}

void StoreServices::composeMail(const MailRequest& /*request*/) {
    throw ServiceError("the mail composer needs " + _missing);
}

}  // namespace platform::sdl
