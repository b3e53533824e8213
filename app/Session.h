#pragma once
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/BookmarkStore.h"
#include "app/Constants.h"
#include "app/ReadingProgress.h"
#include "app/SessionContext.h"
#include "app/SoundState.h"
#include "app/SpeakingItem.h"
#include "app/commons/models/Config.h"
#include "app/ui/TapGuard.h"
#include "platform/Services.h"

namespace rt {
class Clip;
class Node;
}  // namespace rt

namespace app {

class Lectern;
class ParentGate;
class VoiceMode;

// Everything one running app keeps beyond a single screen: the host's services, the settings,
// the bookmarks, what sounds and what stands over the reader. The runner owns one per app and
// hands it to the main timeline; the clips the behaviour table makes get its `context`, so two
// apps in one process never share a value.
class Session {
  public:
    Session() = default;
    explicit Session(const platform::Services& services) : services(services) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The one main timeline, which is also the root of the display tree; null before it is made
    // and after it is gone.
    Lectern* getInstance() const { return _instance; }
    // The same as a clip.
    rt::Clip* mainTimeline() const;

    // The services of the host the app runs on; set by the runner before the app is made.
    platform::Services services;
    Constants constants;
    Config touch;
    BookmarkStore bookmarks{services};
    ReadingProgress progress{services, [this] { return bookmarks.store(); }};
    SpeakingItem speaking;

    SoundState sound;
    std::string lang = "en";
    // The open credits overlay, or null.
    std::shared_ptr<rt::Clip> creditWindow;
    // The grown-ups' screen while it is open, and the recording mode while it is on.
    std::shared_ptr<rt::Clip> grownUps;
    std::shared_ptr<VoiceMode> voiceMode;
    // The parent gate that was asked last (see ParentGate::current).
    std::weak_ptr<ParentGate> gate;
    // Wrong answers in a row at the gate, and until when (host clock, ms) its keys rest.
    int gateMisses = 0;
    double gateRestUntil = 0;
    // Keeps taps off what a change has just put under the finger.
    TapGuard taps;
    // What the clips of this app may ask of it.
    SessionContext context{*this};

    // One line in the host's developer log, when it has one.
    void log(const std::string& line) const;
    // Uniform in [0, 1) from the host's random source; a host without one gets a generator
    // seeded by the system.
    double uniform();

  private:
    friend class Lectern;
    Lectern* _instance = nullptr;
    std::unique_ptr<std::mt19937_64> _fallbackRandom;
};

}  // namespace app
