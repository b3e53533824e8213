#pragma once
#include <string>

#include "platform/sdl/SdlPlatformServices.h"

namespace platform::sdl {

// A phone's answers to what SDL leaves to the platform, as far as they go in C++ alone: the app
// comes from one store, whose id the app sets and this keeps; the share sheet and the store's
// review prompt, which need the platform's own language (Java, Objective-C), report themselves
// unsupported, so the app never calls them and sends its mail as a mailto: address through
// SDL_OpenURL instead.
class StoreServices : public SdlPlatformServices, public Rating, public Share {
  public:
    // `missing` names what the unsupported calls need, for their errors and the log.
    StoreServices(const SdlServiceContext& context, InstallerStore store, AppIdKind idKind,
                  std::string missing);

    Rating& rating() override { return *this; }
    Share& share() override { return *this; }
    void attach(rt::Stage& /*stage*/) override {}

    bool isSupported() override { return false; }
    InstallerStore installerStore() override { return _store; }
    void setApplicationId(const std::string& id, AppIdKind kind) override;
    // Only an app from no known store has its id retrieved.
    void retrieveApplicationId() override {}
    void onIdRetrieved(std::function<void(const std::string& id)> /*fn*/) override {}
    void onIdError(
        std::function<void(const std::string& code, const std::string& text)> /*fn*/) override {}
    void setLaunchesUntilPrompt(int /*n*/) override {}
    void setDaysUntilReminding(int /*days*/) override {}
    void applicationLaunched() override {}
    void showRatingDialog() override;

    void share(const ShareRequest& request) override;
    void composeMail(const MailRequest& request) override;

    // The id the app set for this store; empty until it does.
    const std::string& applicationId() const { return _applicationId; }

  private:
    Log& _log;
    InstallerStore _store;
    AppIdKind _idKind;
    std::string _missing;
    std::string _applicationId;
};

}  // namespace platform::sdl
