#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace rt {
class Clip;
class Node;
class Stage;
}  // namespace rt

namespace app {

class Session;

// "Record my voice": while it is on, a tap on any item that plays a recording (a panel's
// button, a reel's segment, a drill's tile, the exercise) plays nothing and opens the recorder
// bar for that recording instead, and every such item on the screen wears a microphone mark
// (filled once the grown-up has recorded it). The bar records up to 10 s with a level meter
// and the elapsed time, stops, plays the item's voice as it stands, keeps or redoes the take,
// and gives the book's voice back. The rest of the book (pages, index, bookmarks) works as
// ever, so the grown-up walks to the items they mean to record.
//
// The taps are caught where every recording starts (the stage's frame sounds and the session's
// audio service), so no item's own behaviour knows of the mode.
class VoiceMode : public std::enable_shared_from_this<VoiceMode> {
  public:
    static constexpr double kLongestMs = 10000;

    // Turns the mode on; false, with one line in the log, when the host has no microphone or
    // keeps no recordings.
    static bool enter(Session& session);
    static void leave(Session& session);
    static VoiceMode* current(const Session& session);
    // The back key: closes the bar, else leaves the mode; false when the mode is off.
    static bool backKey(Session& session);

    explicit VoiceMode(Session& session);
    ~VoiceMode();
    VoiceMode(const VoiceMode&) = delete;
    VoiceMode& operator=(const VoiceMode&) = delete;

    // The recording an item's tap would have played.
    void picked(const std::string& soundId);
    const std::string& item() const { return _item; }
    bool recording() const { return _recording; }

    void record();
    void stop();
    void listen();
    void keep();
    void useBooksVoice();
    void closeBar();

  private:
    class Catcher;
    void install();
    void uninstall();
    void frame();
    void showBar();
    void refreshBar();
    void refreshMarks();
    void say(const std::string& text);

    Session& _session;
    rt::Stage* _stage = nullptr;
    platform::Audio* _audio = nullptr;  // the host's, which the catcher stands in for
    std::unique_ptr<Catcher> _catcher;
    std::function<void(const std::string&)> _frameSound;
    std::shared_ptr<rt::Clip> _layer;  // the banner, the marks and the bar, over everything
    std::shared_ptr<rt::Clip> _bar;
    std::shared_ptr<rt::Clip> _marks;
    std::string _item;
    std::vector<int16_t> _take;
    int _rate = 0;
    bool _recording = false;
    bool _trying = false;  // the take plays for the item, not yet kept
    void endTrial();
    double _level = 0;
    std::string _status;
    int _frames = 0;
};

}  // namespace app
