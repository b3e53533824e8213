#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/Services.h"
#include "platform/desktop/DesktopRatingPrompt.h"

namespace rt {
class Stage;
}

namespace platform::desktop {

// The rating service of a desktop, where no store installed the app: a small service of our
// own. It keeps its launch count in the app's data folder (rating.json), shows its own prompt
// once the set number of launches is reached, again the set number of days after "later", and
// whenever the app asks; "rate" opens the app's store page in the browser. A prompt of its own
// waits behind the app's prompt gate; going back there counts as "later".
class DesktopRating : public Rating {
  public:
    using Post = std::function<void(std::function<void()>)>;
    using Choice = RatingChoice;
    struct Options {
        std::string dataDir;        // where rating.json lives; empty: nothing is kept
        std::string applicationId;  // the answer to a retrieval; empty: the retrieval fails
        // Asks the user and hands the choice on, now or later; empty: the prompt drawn in the
        // app's window.
        std::function<void(std::function<void(Choice)>)> prompt;
        // Seconds since the epoch; empty: the system clock.
        std::function<std::int64_t()> clock;
    };
    static constexpr const char* kStateFile = "rating.json";
    // The most launches counted: far above any prompt's count, far below where an int ends.
    static constexpr int kMaxLaunches = 1000000;

    DesktopRating(Log& log, Post post, Browser& browser, Options options);

    // The display the prompt is drawn on.
    void attach(rt::Stage* stage) { _stage = stage; }
    bool prompting() const { return _prompting; }

    bool isSupported() override { return true; }
    InstallerStore installerStore() override { return InstallerStore::Other; }
    void setApplicationId(const std::string& id, AppIdKind kind) override;
    void retrieveApplicationId() override;
    void onIdRetrieved(std::function<void(const std::string& id)> fn) override;
    void onIdError(
        std::function<void(const std::string& code, const std::string& text)> fn) override;
    void setLaunchesUntilPrompt(int n) override { _launchesUntilPrompt = n; }
    void setDaysUntilReminding(int days) override { _daysUntilReminding = days; }
    void applicationLaunched() override;
    void showRatingDialog() override;
    void setPromptGate(const PromptGate& gate) override { _gate = gate; }
    // A prompt the launches made due comes now, once in the run, behind the gate.
    void grownUpPresent() override;
    bool promptDue() const { return _due; }

    // The store page of an application id: the iOS store for an iOS id, else the Android one.
    static std::string storePage(const std::string& id, AppIdKind kind);

    int launches() const { return _launches; }
    std::int64_t remindAfter() const { return _remindAfter; }
    bool finished() const { return _finished; }

  private:
    void load();
    void save();
    std::int64_t now() const;
    void answered(Choice choice);
    void askBehindTheGate();

    Log& _log;
    Post _post;
    Browser& _browser;
    Options _options;
    rt::Stage* _stage = nullptr;
    PromptGate _gate;
    bool _prompting = false;
    // The launches have made a prompt due in this run, and no grown-up has been there yet.
    bool _due = false;
    std::string _id;
    AppIdKind _kind = AppIdKind::None;
    std::function<void(const std::string&)> _onId;
    std::function<void(const std::string&, const std::string&)> _onError;
    int _launchesUntilPrompt = 0, _daysUntilReminding = 0;
    // Kept across runs.
    int _launches = 0;
    std::int64_t _remindAfter = 0;
    bool _finished = false;  // rated, or "never"
};

}  // namespace platform::desktop
