#pragma once
#include <string>

namespace app {

class Session;

// Configures the platform's rating service once at start-up: the application id by installer
// store, 5 launches until the prompt, 7 days before reminding, and this launch recorded. Every
// failure is caught and logged; start-up goes on. The id events it subscribes to keep what they
// need alive for the whole run, so the creator need not hold on to the object:
//
//   RateApplication rating(session);   // in Lectern's constructor, after the settings and
//                                      // the core service
class RateApplication {
  public:
    static constexpr int kLaunchesUntilPrompt = 5;
    static constexpr int kDaysUntilReminding = 7;

    explicit RateApplication(Session& session);

    // Shows the rating dialog when the service reports itself supported.
    static void showRateUs(const Session& session);

    // Copies of the settings, taken at construction.
    const std::string APPID;
    const std::string ANDROID_ID;
};

}  // namespace app
