#pragma once

namespace app {

class Session;

// How long the platform's rating service waits before its own prompt.
inline constexpr int kLaunchesUntilPrompt = 5;
inline constexpr int kDaysUntilReminding = 7;

// Configures the platform's rating service once at start-up: the application id by installer
// store, the prompt's thresholds above, and this launch recorded. Every failure is caught and
// logged; start-up goes on. The id events it subscribes to hold only the host's services, which
// the host keeps for the whole run.
void setUpRating(Session& session);

// Tells the rating service that a grown-up is there (the credits are open), the moment for a
// prompt its launch count has made due; failures are logged.
void offerDuePrompt(const Session& session);

// Shows the rating dialog when the service reports itself supported.
void showRateUs(const Session& session);

}  // namespace app
