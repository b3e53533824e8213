#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One sound action, at a time on the host's clock (ms since the app started).
struct SoundEvent {
    enum class Kind { Play, Stop, StopAll };
    double t = 0;
    Kind kind = Kind::Play;
    std::string id;  // the recording of a play or a stop; empty for StopAll
};

// One action that leaves the app: an address opened, a share sheet, a mail composer, the rating
// dialog. Only the fields of its kind are meaningful.
struct ExternalEvent {
    enum class Kind { Url, Share, Mail, Rate };
    double t = 0;
    Kind kind = Kind::Url;
    std::string url, window;                 // Url
    std::string message, link;               // Share
    bool hasImage = false;                   // Share
    int imageWidth = 0, imageHeight = 0;     // Share
    std::string to, subject, body, cc, bcc;  // Mail
    bool html = false;                       // Mail
};

// What a host keeps for automation: sound actions, external actions and log lines, stamped
// with the host's clock, each handed out once.
class Recorder {
  public:
    explicit Recorder(std::function<double()> clock = {}) : _clock(std::move(clock)) {}

    // For a recorder made before the host whose clock it reads.
    void setClock(std::function<double()> clock) { _clock = std::move(clock); }

    double now() const { return _clock ? _clock() : 0; }
    void sound(SoundEvent::Kind kind, const std::string& id);
    void external(ExternalEvent event);  // stamps the time
    void logLine(const std::string& line);

    std::vector<SoundEvent> takeSounds() { return std::exchange(_sounds, {}); }
    std::vector<ExternalEvent> takeExternal() { return std::exchange(_external, {}); }
    std::vector<std::string> takeLog() { return std::exchange(_log, {}); }

  private:
    std::function<double()> _clock;
    std::vector<SoundEvent> _sounds;
    std::vector<ExternalEvent> _external;
    std::vector<std::string> _log;
};

}  // namespace platform
