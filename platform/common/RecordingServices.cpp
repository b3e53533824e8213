/*
 * Puts a wrapper with the same interface around each of five services, which notes chosen calls in
 * a shared Recorder and forwards to the real service. Sound, browser, share and mail requests are
 * noted before they are forwarded, so the record shows what was asked for, not whether it worked.
 * Rating prompts take a longer path, through a gate set on the inner service. The decorator owns
 * the wrappers, while the services and the recorder are only referenced and must outlive their
 * use.
 */
#include "platform/common/RecordingServices.h"

#include <map>

#include "platform/common/ExternalEvents.h"

namespace platform {

namespace {

class RecordingLog : public Log {
  public:
    RecordingLog(Log& inner, Recorder& recorder) : _inner(inner), _recorder(recorder) {}
    void line(const std::string& text) override {
        _inner.line(text);
        _recorder.logLine(text);
    }

  private:
    Log& _inner;
    Recorder& _recorder;
};

// A play is kept whether or not it starts (the app asked for it); a stop names what its
// channel last played, as the channel numbers the app holds come from plays.
class RecordingAudio : public Audio {
  public:
    RecordingAudio(Audio& inner, Recorder& recorder) : _inner(inner), _recorder(recorder) {}
    int play(const std::string& soundId) override {
        _recorder.sound(SoundEvent::Kind::Play, soundId);
        int channel = _inner.play(soundId);
        // A reused channel takes the newer name: if "a" and later "b" both play on channel 3,
        // stop(3) is recorded as a stop of "b". A negative result means there is no channel to
        // remember.
        if (channel >= 0) _played[channel] = soundId;
        return channel;
    }
    void stop(int channel) override {
        // A negative channel leaves no record but is still forwarded. For a channel no play has
        // returned, the lookup adds an empty name and the stop is recorded with that.
        if (channel >= 0) _recorder.sound(SoundEvent::Kind::Stop, _played[channel]);
        _inner.stop(channel);
    }
    void stopAll() override {
        _recorder.sound(SoundEvent::Kind::StopAll, {});
        _inner.stopAll();
    }
    bool isPlaying(int channel) const override { return _inner.isPlaying(channel); }
    void prepare(const std::vector<std::string>& soundIds) override { _inner.prepare(soundIds); }
    void releaseMemory() override { _inner.releaseMemory(); }
    uint64_t decodedBytes() const override { return _inner.decodedBytes(); }
    uint64_t decodes() const override { return _inner.decodes(); }

  private:
    Audio& _inner;
    Recorder& _recorder;
    // Channel number to the sound last played on it. Stops do not remove entries, so stopping a
    // channel twice records the same name twice.
    std::map<int, std::string> _played;
};

class RecordingBrowser : public Browser {
  public:
    RecordingBrowser(Browser& inner, Recorder& recorder) : _inner(inner), _recorder(recorder) {}
    void open(const std::string& url, const std::string& window) override {
        ExternalEvent e;
        e.kind = ExternalEvent::Kind::Url;
        e.url = url;
        e.window = window;
        _recorder.external(std::move(e));
        _inner.open(url, window);
    }

  private:
    Browser& _inner;
    Recorder& _recorder;
};

// The dialog is kept when it is asked for, by the app or by the service itself once its
// launches are counted; the service's own prompts pass through the gate, so a gate stands there
// from the start.
class RecordingRating : public Rating {
  public:
    RecordingRating(Rating& inner, Recorder& recorder) : _inner(inner), _recorder(recorder) {
        // Until the app sets a gate, a prompt is recorded and shown at once, and the declined
        // callback is not used. The lambda keeps this wrapper's address, so the gate is good only
        // while the decorator lives.
        _inner.setPromptGate([this](const std::function<void()>& show,
                                    const std::function<void()>&) { recorded(show)(); });
    }
    bool isSupported() override { return _inner.isSupported(); }
    InstallerStore installerStore() override { return _inner.installerStore(); }
    void setApplicationId(const std::string& id, AppIdKind kind) override {
        _inner.setApplicationId(id, kind);
    }
    void retrieveApplicationId() override { _inner.retrieveApplicationId(); }
    void onIdRetrieved(std::function<void(const std::string& id)> fn) override {
        _inner.onIdRetrieved(std::move(fn));
    }
    void onIdError(
        std::function<void(const std::string& code, const std::string& text)> fn) override {
        _inner.onIdError(std::move(fn));
    }
    void setLaunchesUntilPrompt(int n) override { _inner.setLaunchesUntilPrompt(n); }
    void setDaysUntilReminding(int days) override { _inner.setDaysUntilReminding(days); }
    void applicationLaunched() override { _inner.applicationLaunched(); }
    void showRatingDialog() override {
        record();
        _inner.showRatingDialog();
    }
    void setPromptGate(const PromptGate& gate) override {
        // Replaces the gate set in the constructor. The app's gate is captured by value because
        // the parameter is only a reference and prompts come later.
        _inner.setPromptGate(
            [this, gate](const std::function<void()>& show, const std::function<void()>& declined) {
                if (gate)
                    gate(recorded(show), declined);
                else
                    recorded(show)();
            });
    }

  private:
    void record() {
        ExternalEvent e;
        e.kind = ExternalEvent::Kind::Rate;
        _recorder.external(std::move(e));
    }
    // Copies show into the result, since a gate may keep the function and call it after the
    // reference has ended. The event is stamped when the dialog is shown, not when the gate was
    // asked.
    std::function<void()> recorded(const std::function<void()>& show) {
        return [this, show] {
            record();
            show();
        };
    }

    Rating& _inner;
    Recorder& _recorder;
};

class RecordingShare : public Share {
  public:
    RecordingShare(Share& inner, Recorder& recorder) : _inner(inner), _recorder(recorder) {}
    bool isSupported() override { return _inner.isSupported(); }
    void share(const ShareRequest& request) override {
        _recorder.external(shareEvent(request));
        _inner.share(request);
    }
    void composeMail(const MailRequest& request) override {
        _recorder.external(mailEvent(request));
        _inner.composeMail(request);
    }

  private:
    Share& _inner;
    Recorder& _recorder;
};

}  // namespace

RecordingServices::RecordingServices(Recorder& recorder) : _recorder(recorder) {}

RecordingServices::~RecordingServices() = default;

// Makes the wrapper on the heap and returns a reference to it. Growth of the vector moves only the
// pointers, so references handed out earlier stay valid. A shared_ptr<void> made from a typed one
// still destroys the real type, which lets one list hold all the kinds. Each call makes a new
// wrapper, even for a service already wrapped.
template <class Wrapper, class Service>
Service& RecordingServices::keep(Service& inner) {
    auto wrapper = std::make_shared<Wrapper>(inner, _recorder);
    _wrappers.push_back(wrapper);
    return *wrapper;
}

// Only the wrapper type is named in these calls; the service type is deduced from inner.
Log& RecordingServices::wrap(Log& inner) { return keep<RecordingLog>(inner); }
Audio& RecordingServices::wrap(Audio& inner) { return keep<RecordingAudio>(inner); }
Browser& RecordingServices::wrap(Browser& inner) { return keep<RecordingBrowser>(inner); }
Rating& RecordingServices::wrap(Rating& inner) { return keep<RecordingRating>(inner); }
Share& RecordingServices::wrap(Share& inner) { return keep<RecordingShare>(inner); }

}  // namespace platform
