#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace platform {
struct Services;
class LocalStore;
}  // namespace platform
namespace rt {
class Node;
}

namespace app {

// What the child has done with the book, kept for a grown-up to see: the lesson pages visited,
// the items heard (tapped; a loop's repeats add nothing new), the items said back, and the time
// spent reading each day. It lives under one key of the same local store as the bookmarks, so a
// build that knows nothing of it still opens that store; a write merges this run's additions
// into the value on disk, so two copies of the app never lose each other's progress.
//
// Nothing is written on a tap: the additions wait in memory until the next page turn, an
// input a minute after the last write, the app going to the background, or its end.
class ReadingProgress {
  public:
    static constexpr const char* kKey = "progress";
    // Reading time stops counting this long after the last input.
    static constexpr double kIdleMs = 2 * 60 * 1000;
    // A long stay on one page is written now and then: at an input this long after the last
    // write.
    static constexpr double kSaveEveryMs = 60 * 1000;
    // No day holds more than a day's seconds, whatever a merge adds up.
    static constexpr long long kDaySeconds = 24LL * 60 * 60;

    struct Counts {
        std::set<int> pages;
        std::set<std::string> heard;
        // Item to the times it was said back.
        std::map<std::string, long long> said;
        // Local date ("2026-12-30") to whole seconds read that day.
        std::map<std::string, long long> days;
        bool operator==(const Counts&) const = default;
    };

    // `store` gives the store to keep progress in (the bookmarks' own, once they open it); it
    // is read the first time it is there.
    ReadingProgress(const platform::Services& services,
                    std::function<platform::LocalStore*()> store);
    // The local date of a moment, "YYYY-MM-DD"; the wall clock's by default.
    void useCalendar(std::function<std::string()> today) { _today = std::move(today); }

    // The reader shows `page` (1 is the index, which is no lesson). A change of page writes
    // what waits.
    void pageShown(int page, double nowMs);
    // The reader is left for another screen, or the app for the background: time stops.
    void readerLeft(double nowMs);
    // A tap, a key or a swipe: reading goes on for kIdleMs more.
    void input(double nowMs);
    // An item of the page shown sounded because it was tapped.
    void heard(const std::string& item);
    // The same for a node of the page shown: its id is its path of instance names below the
    // book's clip (an unnamed node by its place, "#2").
    void heard(const rt::Node& item);
    // The child said `item` back (the say-it-back feature's count).
    void saidBack(const std::string& item);
    // The id of item `path` (instance names below the page) on `page`.
    static std::string itemId(int page, const std::string& path);

    // Counts what was read until now and writes every addition; returns whether it reached
    // the disk (a failure keeps the additions for the next write).
    bool save(double nowMs);
    // Going to the background: time stops until the next input, and everything is written.
    bool backgrounded(double nowMs);
    // The app ends: what was read until the last moment it told of is written.
    bool saveAtEnd() { return save(_lastSeen); }

    // The stored counts with this run's additions.
    Counts counts() const;
    long long secondsOn(const std::string& day) const;

    // A stored value as counts; nothing when it is not one (bad JSON, a wrong type, a number
    // out of range).
    static std::optional<Counts> decode(const std::string& json);
    static std::string encode(const Counts& counts);
    // `base` with `added` laid over it: sets joined, numbers summed (days capped at a day).
    static void add(Counts& base, const Counts& added);

  private:
    void account(double nowMs);
    platform::LocalStore* store();
    void log(const std::string& text) const;

    const platform::Services& _services;
    std::function<platform::LocalStore*()> _storeOf;
    platform::LocalStore* _store = nullptr;
    std::function<std::string()> _today;
    // What the store held when last read or written.
    Counts _stored;
    // This run's additions since the last write that reached the disk; days' milliseconds not
    // yet whole seconds stay in _pendingMs.
    Counts _added;
    std::map<std::string, double> _pendingMs;
    int _page = 0;
    bool _reading = false;
    double _since = 0;
    double _lastInput = -kIdleMs;
    double _lastSeen = 0;
    double _lastSave = 0;
};

}  // namespace app
