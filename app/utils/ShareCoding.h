#pragma once
#include <memory>
#include <string>

#include "runtime/Image.h"

namespace app {

class Constants;
class Session;

// Sharing the app and the feedback mail, on the platform's share service. No state.
class ShareCoding {
  public:
    ShareCoding() = delete;

    // The share sheet with the platform's message, the image and the store link; nothing when
    // the share service is unsupported.
    static void shareGenericMessageWithImage(const Session& session,
                                             const std::shared_ptr<const rt::Image>& image);
    // The e-mail composer to the maker's address; a bare mailto: link when the share service is
    // unsupported.
    static void showEmailComposer(const Session& session, const std::string& subject,
                                  const std::string& body);

    // The share message and link for a platform kind.
    static std::string shareMessage(const Constants& settings, const std::string& platformKind);
    static std::string shareLink(const Constants& settings, const std::string& platformKind);
};

}  // namespace app
