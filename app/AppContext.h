#pragma once
#include <functional>
#include <string>

namespace platform {
struct Services;
}
namespace rt {
class Clip;
}

namespace app {

class BookmarkStore;
class Constants;
class SpeakingItem;
struct Config;
struct SoundState;

// What a clip of the book may ask of the app it belongs to. The behaviour table hands it to
// every clip it makes, so a clip never has to find its app by walking the tree.
class AppContext {
  public:
    virtual ~AppContext() = default;

    virtual const platform::Services& services() const = 0;
    virtual const Constants& settings() const = 0;
    // The language the captions show ("en", ...).
    virtual const std::string& language() const = 0;
    virtual Config& touchSettings() = 0;
    virtual BookmarkStore& bookmarks() = 0;
    virtual SpeakingItem& speaking() = 0;
    virtual SoundState& sound() = 0;
    // The main timeline; null before it is made and after it is gone.
    virtual rt::Clip* mainTimeline() const = 0;

    // Silences everything and, on the reader screen, rewinds the reels.
    virtual void stopAllSound() = 0;
    // The refresh every page change ends with.
    virtual void refreshPage() = 0;
    // For a moment, no control near the finger takes a tap: what it tapped has just moved
    // another one under it.
    virtual void holdTaps() = 0;
    // Runs `action` once a grown-up has passed the parent gate (at once with the gate off);
    // `what` names it in the log. Returns whether the gate was asked or the action ran.
    virtual bool askParent(const std::string& what, std::function<void()> action) = 0;

    // One line in the host's developer log, when it has one.
    virtual void log(const std::string& line) const = 0;
    // Uniform in [0, 1) from the host's random source.
    virtual double uniform() = 0;
};

}  // namespace app
