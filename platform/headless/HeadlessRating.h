#pragma once
#include <functional>
#include <string>

#include "platform/Services.h"
#include "platform/common/Recorder.h"
#include "platform/headless/HeadlessConfig.h"

namespace platform {

// The store rating service. On a device without it (rating.supported=false) every call throws.
// A retrieval of the application id is answered after the call, through `post`, with the
// configured answer; the rating dialog is recorded as an external action.
class HeadlessRating : public Rating {
  public:
    using Post = std::function<void(std::function<void()>)>;
    HeadlessRating(const HeadlessConfig& config, Recorder& recorder, Post post);

    bool isSupported() override;
    InstallerStore installerStore() override;
    void setApplicationId(const std::string& id, AppIdKind kind) override;
    void retrieveApplicationId() override;
    void onIdRetrieved(std::function<void(const std::string& id)> fn) override;
    void onIdError(
        std::function<void(const std::string& code, const std::string& text)> fn) override;
    void setLaunchesUntilPrompt(int n) override;
    void setDaysUntilReminding(int days) override;
    void applicationLaunched() override;
    void showRatingDialog() override;
    // The prompt the launches make due (this run's, counted from none) shows behind the gate
    // when a grown-up is first there, once a run.
    void setPromptGate(const PromptGate& gate) override { _promptGate = gate; }
    void grownUpPresent() override;
    const PromptGate& promptGate() const { return _promptGate; }

    const std::string& applicationId() const { return _appId; }
    AppIdKind applicationIdKind() const { return _appIdKind; }
    int launchesUntilPrompt() const { return _launchesUntilPrompt; }
    int daysUntilReminding() const { return _daysUntilReminding; }
    int launches() const { return _launches; }

  private:
    void require() const;
    HeadlessConfig _config;
    Recorder& _recorder;
    Post _post;
    std::function<void(const std::string&)> _onId;
    std::function<void(const std::string&, const std::string&)> _onError;
    std::string _appId;
    AppIdKind _appIdKind = AppIdKind::None;
    int _launchesUntilPrompt = 0, _daysUntilReminding = 0, _launches = 0;
    PromptGate _promptGate;
    bool _prompted = false;
};

}  // namespace platform
