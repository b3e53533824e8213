#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/Image.h"

// The services the app calls. Each is an interface with two hosts: platform/sdl (the real
// desktop) and platform/headless (deterministic, for tests and automation). Nothing here
// assumes a desktop. A service that "fails" throws ServiceError; callers guard their calls.

namespace platform {

class ServiceError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The developer log. Never shown to the user.
class Log {
  public:
    virtual ~Log() = default;
    virtual void line(const std::string& text) = 0;
};

// Sound output. A play returns a channel (>= 0) or -1 when it cannot start.
class Audio {
  public:
    virtual ~Audio() = default;
    virtual int play(const std::string& soundId) = 0;
    virtual void stop(int channel) = 0;
    virtual void stopAll() = 0;
    // Whether the channel a play returned still sounds (false for -1, and once it has ended or
    // was stopped).
    virtual bool isPlaying(int channel) const = 0;
    // The recordings the screen shown may play (a page was entered): they are decoded ahead,
    // off the UI thread, and kept while the screen lasts.
    virtual void prepare(const std::vector<std::string>& soundIds) = 0;
    // Memory runs low: let go of decoded recordings that are not sounding now (they are decoded
    // again when next played).
    virtual void releaseMemory() = 0;
    // Bytes of decoded sound held now, and recordings decoded since start.
    virtual uint64_t decodedBytes() const = 0;
    virtual uint64_t decodes() const = 0;
};

// The microphone: one voice, 16-bit samples at the device's own rate. Samples gather from
// start() until stop() and are handed over by take(), a little at a time, so that a level
// meter can follow them as they come.
class Capture {
  public:
    virtual ~Capture() = default;
    // Whether there is a device to record from at all; false hides every way to record.
    virtual bool available() const = 0;
    // Opens the device; false, with the reason in `why` (no device, no permission), when it
    // cannot.
    virtual bool start(std::string& why) = 0;
    virtual void stop() = 0;
    // The samples captured since the last take.
    virtual std::vector<int16_t> take() = 0;
    // Samples a second; 0 before the device has been opened.
    virtual int rate() const = 0;
};

// The grown-up's own recordings of the book's items, which play instead of the book's. A
// recording is kept for the item's text as the book had it then; one whose item the book has
// since changed is held but no longer played.
class OwnVoices {
  public:
    enum class Held { None, Current, Stale };
    struct Outcome {
        bool kept = false;
        std::string reason;  // why it was refused; the old recording stays
    };
    virtual ~OwnVoices() = default;
    // Finishes a capture (trims, levels, fades) and keeps it for the recording `soundId`.
    virtual Outcome keep(const std::string& soundId, const std::vector<int16_t>& samples,
                         int rate) = 0;
    // The take finished as keep() would, played for the item (nothing written) until
    // endTrial(), so the grown-up hears it before keeping it; refused as keep() refuses.
    virtual Outcome trial(const std::string& soundId, const std::vector<int16_t>& samples,
                          int rate) = 0;
    // The item plays what is kept again (its recording, or the book's voice).
    virtual void endTrial(const std::string& soundId) = 0;
    virtual Held held(const std::string& soundId) const = 0;
    // The item's text as the book shows it now (empty when the book does not say).
    virtual std::string itemText(const std::string& soundId) const = 0;
    // Whether the book's own voice cannot say the item as taught, so that it waits for a human.
    virtual bool awaiting(const std::string& soundId) const = 0;
    // The book's own voice again for the item, at once.
    virtual void remove(const std::string& soundId) = 0;
    virtual void removeAll() = 0;
    virtual uint64_t bytesUsed() const = 0;
    virtual uint64_t bytesCap() const = 0;
};

// A local persistent key-value store, opened by name. Values are JSON texts.
class LocalStore {
  public:
    virtual ~LocalStore() = default;
    virtual std::optional<std::string> get(const std::string& key) = 0;
    virtual void set(const std::string& key, const std::string& json) = 0;
    // Writes the store to disk now; false when the write failed (the values stay in memory).
    virtual bool flush() = 0;
    // Whether the values stored before this run have been read. False while a file that exists
    // could not be read (locked, unreachable): the values are then only those set in this run,
    // and writing them whole would replace what the file holds.
    virtual bool hasRead() const { return true; }
    // Reads `key` from the disk now, trying again to read a file that could not be read before.
    // `read` is false when the file still cannot be read.
    struct Stored {
        bool read = false;
        std::optional<std::string> value;
    };
    virtual Stored readStored(const std::string& key) { return {true, get(key)}; }
    // Sets `key` to what `merge` makes of the value on disk, read again when the write is made
    // (inside its transaction where the store has one), so a change from another process to
    // the same key since is kept. `merge` is given nullopt when the key holds nothing.
    using Merge = std::function<std::string(const std::optional<std::string>& stored)>;
    virtual void setMerged(const std::string& key, const Merge& merge) {
        set(key, merge(get(key)));
    }
};

class StoreService {
  public:
    virtual ~StoreService() = default;
    // The same store object for the same name within one process.
    virtual std::shared_ptr<LocalStore> open(const std::string& name) = 0;
    virtual std::string dataDir() const = 0;
};

// Device and application services.
class Device {
  public:
    virtual ~Device() = default;
    virtual void setShowAllScaleMode() = 0;
    virtual void keepAwake() = 0;
    virtual void exitApp() = 0;
    virtual bool exitRequested() const = 0;
    // The platform core service.
    virtual bool coreSupported() = 0;              // may throw
    virtual void coreInit() = 0;                   // may throw
    virtual std::string platformKind() const = 0;  // "Android", "iOS", "Linux", ...
};

enum class TrackingStatus { NotDetermined, Restricted, Denied, Authorized };
const char* trackingStatusName(TrackingStatus s);

class Tracking {
  public:
    virtual ~Tracking() = default;
    virtual bool supported() = 0;
    virtual TrackingStatus status() = 0;
    // The answer arrives later, on the UI thread.
    virtual void requestAuthorization(std::function<void(TrackingStatus)> onAnswer) = 0;
    virtual void requestIdentifier(
        std::function<void(const std::string& id, bool limitTracking)> onIdentifier) = 0;
};

enum class InstallerStore { AppStore, GooglePlay, Amazon, Other };
enum class AppIdKind { None, IOS, Android };

class Rating {
  public:
    virtual ~Rating() = default;
    virtual bool isSupported() = 0;
    virtual InstallerStore installerStore() = 0;
    virtual void setApplicationId(const std::string& id, AppIdKind kind) = 0;
    virtual void retrieveApplicationId() = 0;
    virtual void onIdRetrieved(std::function<void(const std::string& id)> fn) = 0;
    virtual void onIdError(
        std::function<void(const std::string& code, const std::string& text)> fn) = 0;
    virtual void setLaunchesUntilPrompt(int n) = 0;
    virtual void setDaysUntilReminding(int days) = 0;
    virtual void applicationLaunched() = 0;
    virtual void showRatingDialog() = 0;
    // What stands before a prompt the service shows on its own (after the set number of
    // launches): it runs `show` once a grown-up lets it, or `declined` when they go back. A
    // service whose prompts come only when the app asks has nothing to gate and ignores it.
    using PromptGate =
        std::function<void(std::function<void()> show, std::function<void()> declined)>;
    virtual void setPromptGate(const PromptGate& /*gate*/) {}
    // A grown-up is at the app now (the credits have just been opened): the moment for a
    // prompt that the launches have made due, which never comes up over the start screen by
    // itself. A service that prompts on its own schedule ignores it.
    virtual void grownUpPresent() {}
};

using Image = rt::Image;

struct ShareRequest {
    std::string message;
    std::string link;
    std::shared_ptr<const Image> image;
    double anchorX = 0, anchorY = 0, anchorW = 0, anchorH = 0;
    std::string arrow = "none";
};

struct MailRequest {
    std::string subject, body, to, cc, bcc;
    std::vector<std::string> attachments;
    bool html = false;
};

class Share {
  public:
    virtual ~Share() = default;
    virtual bool isSupported() = 0;
    virtual void share(const ShareRequest& request) = 0;
    virtual void composeMail(const MailRequest& request) = 0;
};

// Opening an address outside the app: "_blank" a new window, "_top" the top-level window.
class Browser {
  public:
    virtual ~Browser() = default;
    virtual void open(const std::string& url, const std::string& window) = 0;
};

// The files of the app's bundle, as bytes: on a phone they live inside the package, not on disk.
class Files {
  public:
    virtual ~Files() = default;
    enum class LoadError { IO, Security };
    // Loads one file by its name inside the bundle ("self_advert/app_list.xml"); the callbacks
    // run later, on the UI thread. A name that is absolute or climbs out of the bundle is
    // refused with Security.
    virtual void load(const std::string& name, std::function<void(std::string)> onComplete,
                      std::function<void(LoadError)> onError) = 0;
};

class Random {
  public:
    virtual ~Random() = default;
    virtual double next() = 0;  // uniform in [0, 1)
};

// The edges of the display that a notch, rounded corners or a home bar cover, in design units.
struct Insets {
    double top = 0, right = 0, bottom = 0, left = 0;
};

// The services of the running host, handed to the app before it is constructed.
struct Services {
    Log* log = nullptr;
    Audio* audio = nullptr;
    StoreService* store = nullptr;
    Device* device = nullptr;
    Tracking* tracking = nullptr;
    Rating* rating = nullptr;
    Share* share = nullptr;
    Browser* browser = nullptr;
    Files* files = nullptr;
    Random* random = nullptr;
    // Null where the host has no microphone or keeps no recordings of its own.
    Capture* capture = nullptr;
    OwnVoices* voices = nullptr;
    // Whether what leaves the app (addresses, mail, share, rating, the donation form) waits
    // behind the parent gate; a host setting, on unless the host was told otherwise.
    bool parentGate = true;
    // Where the app's bars and controls keep clear of.
    Insets safeArea;
    // Runs a function later on the UI thread (after the current event), for service callbacks.
    std::function<void(std::function<void()>)> post;
};

}  // namespace platform
