#pragma once
#include "app/AppContext.h"

namespace app {

class Session;

// The app context of one session: what its clips may ask, answered from the session and its
// main timeline.
class SessionContext : public AppContext {
  public:
    explicit SessionContext(Session& session) : _session(session) {}
    SessionContext(const SessionContext&) = delete;
    SessionContext& operator=(const SessionContext&) = delete;

    const platform::Services& services() const override;
    const Constants& settings() const override;
    const std::string& language() const override;
    Config& touchSettings() override;
    BookmarkStore& bookmarks() override;
    SpeakingItem& speaking() override;
    SoundState& sound() override;
    rt::Clip* mainTimeline() const override;
    void stopAllSound() override;
    void refreshPage() override;
    void holdTaps() override;
    bool askParent(const std::string& what, std::function<void()> action) override;
    void log(const std::string& line) const override;
    double uniform() override;

  private:
    Session& _session;
};

}  // namespace app
