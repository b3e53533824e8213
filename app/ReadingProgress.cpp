/*
 * Keeps two sets of counts, _stored for what the store last held and _added for what this run has
 * gathered since, and lays one over the other whenever totals are asked for. Timed calls go
 * through account() first, which turns the span since the previous call into seconds of reading.
 * save() then merges _added into the value on disk, and clears it only once the flush has
 * succeeded. The store is looked up lazily through store(), so counting works before there is one.
 */
#include "app/ReadingProgress.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/Services.h"
#include "runtime/Node.h"

namespace app {

namespace {

// Far beyond any real count, yet far from overflowing a sum of two.
constexpr long long kMaxCount = 1'000'000'000;
// Low enough that a page accepted by decode() fits the int it is read into.
constexpr long long kMaxPage = 100'000;
constexpr size_t kMaxIdLength = 200;
// The clip that shows the book's pages: items are named from it down.
constexpr const char* kBookClip = "mcCon";

std::string localDate() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Checks the shape alone: ten characters, dashes at 4 and 7, digits elsewhere. Month and day
// ranges are not tested.
bool isDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

// A fraction is refused, 3.0 included, because it parses as a float. Negative numbers reach the
// signed branch below and fail there.
bool isCount(const nlohmann::json& value, long long max) {
    if (!value.is_number_integer()) return false;
    // An unsigned value above the signed range is out of range too.
    if (value.is_number_unsigned())
        return value.get<unsigned long long>() <= static_cast<unsigned long long>(max);
    auto n = value.get<long long>();
    return n >= 0 && n <= max;
}

bool isId(const nlohmann::json& value) {
    return value.is_string() && !value.get<std::string>().empty() &&
           value.get<std::string>().size() <= kMaxIdLength;
}

}  // namespace

// The services are kept by reference and must outlive this object. The store function is not
// called yet, since the store may not be open.
ReadingProgress::ReadingProgress(const platform::Services& services,
                                 std::function<platform::LocalStore*()> store)
    : _services(services), _storeOf(std::move(store)), _today(localDate) {}

void ReadingProgress::log(const std::string& text) const {
    if (platform::Log* log = _services.log) log->line(text);
}

// All or nothing: one bad entry rejects the whole value, so callers never get half of it. The
// third argument of parse() makes bad JSON a discarded value instead of an exception.
std::optional<ReadingProgress::Counts> ReadingProgress::decode(const std::string& json) {
    auto value = nlohmann::json::parse(json, nullptr, false);
    if (value.is_discarded() || !value.is_object()) return std::nullopt;
    Counts counts;
    // Gives a pointer into `value`, or null when the field is missing or of another type.
    auto field = [&value](const char* name, bool (nlohmann::json::*type)() const noexcept) {
        auto it = value.find(name);
        return it != value.end() && ((*it).*type)() ? &*it : nullptr;
    };
    const auto* pages = field("pages", &nlohmann::json::is_array);
    const auto* heard = field("heard", &nlohmann::json::is_array);
    const auto* said = field("said", &nlohmann::json::is_object);
    const auto* days = field("days", &nlohmann::json::is_object);
    if (!pages || !heard || !said || !days) return std::nullopt;
    for (const auto& page : *pages) {
        if (!isCount(page, kMaxPage) || page.get<long long>() < 1) return std::nullopt;
        counts.pages.insert(page.get<int>());
    }
    for (const auto& item : *heard) {
        if (!isId(item)) return std::nullopt;
        counts.heard.insert(item.get<std::string>());
    }
    for (const auto& [item, times] : said->items()) {
        if (item.empty() || item.size() > kMaxIdLength || !isCount(times, kMaxCount))
            return std::nullopt;
        counts.said[item] = times.get<long long>();
    }
    for (const auto& [day, seconds] : days->items()) {
        // add() caps a day at this same limit, so a merged value can be decoded again: 86400
        // passes, 86401 does not.
        if (!isDate(day) || !isCount(seconds, kDaySeconds)) return std::nullopt;
        counts.days[day] = seconds.get<long long>();
    }
    return counts;
}

// "said" and "days" start as empty objects because decode() demands all four fields, even with
// nothing in them.
std::string ReadingProgress::encode(const Counts& counts) {
    nlohmann::json value = {{"pages", counts.pages},
                            {"heard", counts.heard},
                            {"said", nlohmann::json::object()},
                            {"days", nlohmann::json::object()}};
    for (const auto& [item, times] : counts.said) value["said"][item] = times;
    for (const auto& [day, seconds] : counts.days) value["days"][day] = seconds;
    return value.dump();
}

// A missing key starts at 0 and each sum is capped: 86000 seconds plus 1000 gives 86400.
void ReadingProgress::add(Counts& base, const Counts& added) {
    base.pages.insert(added.pages.begin(), added.pages.end());
    base.heard.insert(added.heard.begin(), added.heard.end());
    for (const auto& [item, times] : added.said)
        base.said[item] = std::min(base.said[item] + times, kMaxCount);
    for (const auto& [day, seconds] : added.days)
        base.days[day] = std::min(base.days[day] + seconds, kDaySeconds);
}

// Asks again on each call until a store is there, then reads it just once. _store is set before
// the read, so a failed read is not repeated here; _stored then stays empty until a save.
platform::LocalStore* ReadingProgress::store() {
    if (_store || !_storeOf) return _store;
    platform::LocalStore* store = _storeOf();
    if (!store) return nullptr;
    _store = store;
    // A store that cannot read its file now is merged with at the first write.
    if (!store->hasRead()) return store;
    try {
        if (auto text = store->get(kKey)) {
            if (auto stored = decode(*text))
                _stored = std::move(*stored);
            else
                log("progress: the stored value is not progress; it starts afresh");
        }
    } catch (const std::exception& e) {
        log(std::string("progress: cannot read it: ") + e.what());
    }
    return store;
}

// Credits the time from _since to now, but no further than kIdleMs past the last input. With the
// last input and _since at 10000 and now at 200000, the end is 130000, so 120 seconds count and
// the other 70 are dropped.
void ReadingProgress::account(double nowMs) {
    if (_reading) {
        double end = std::min(nowMs, _lastInput + kIdleMs);
        if (end > _since) {
            std::string day = _today();
            double& pending = _pendingMs[day];
            pending += end - _since;
            // Only whole seconds move to _added; 1500 ms gives 1 second and leaves 500 ms waiting
            // under the same date.
            double whole = std::floor(pending / 1000);
            if (whole > 0) {
                _added.days[day] += static_cast<long long>(whole);
                pending -= whole * 1000;
            }
        }
    }
    // Moves on even while nobody reads, so that idle time is not credited later. The maximum keeps
    // a clock that steps back from counting a span twice.
    _since = std::max(_since, nowMs);
    _lastSeen = std::max(_lastSeen, nowMs);
}

void ReadingProgress::pageShown(int page, double nowMs) {
    store();
    // Must come before _reading changes: the time up to now belongs to the page shown before.
    account(nowMs);
    _reading = page > 1;
    if (page == _page) return;
    const bool turned = _page != 0;
    _page = page;
    if (page > 1 && !_stored.pages.count(page)) _added.pages.insert(page);
    if (turned) save(nowMs);
}

void ReadingProgress::readerLeft(double nowMs) {
    account(nowMs);
    _reading = false;
    // The next page shown then counts as a first page, not a turn, and does not trigger a save.
    _page = 0;
}

// The time is accounted against the old _lastInput first; setting it earlier would count the whole
// idle gap as reading.
void ReadingProgress::input(double nowMs) {
    account(nowMs);
    _lastInput = nowMs;
    if (nowMs - _lastSave >= kSaveEveryMs) save(nowMs);
}

void ReadingProgress::heard(const std::string& item) {
    if (!_stored.heard.count(item)) _added.heard.insert(item);
}

// Climbs from the item to the book's clip, putting each name in front: btn3 inside mcPanel on page
// 5 becomes "5/mcPanel.btn3". A node outside the book's clip, or that clip itself, is not counted.
void ReadingProgress::heard(const rt::Node& item) {
    std::string path;
    for (const rt::Node* n = &item; n->parent(); n = n->parent()) {
        if (n->name() == kBookClip) {
            if (!path.empty()) heard(itemId(_page, path));
            return;
        }
        std::string part = n->name();
        if (part.empty()) {
            const auto& siblings = n->parent()->children();
            auto at = std::find_if(siblings.begin(), siblings.end(),
                                   [n](const auto& sibling) { return sibling.get() == n; });
            part = "#" + std::to_string(at - siblings.begin());
        }
        path = path.empty() ? part : part + "." + path;
    }
}

void ReadingProgress::saidBack(const std::string& item) { ++_added.said[item]; }

std::string ReadingProgress::itemId(int page, const std::string& path) {
    return std::to_string(page) + "/" + path;
}

bool ReadingProgress::backgrounded(double nowMs) {
    account(nowMs);
    // Puts the idle limit at 0, so account() credits nothing until the next input, though _reading
    // stays as it was.
    _lastInput = -kIdleMs;
    return save(nowMs);
}

// Also returns false when there is nothing to write.
bool ReadingProgress::save(double nowMs) {
    account(nowMs);
    if (!store() || _added == Counts{}) return false;
    try {
        // The merge gets copies of both. Onto a valid value on disk only `added` goes, as _stored
        // came from there already: with 3 stored, 1 added and 5 now on disk, the result is 6.
        const Counts afresh = counts();
        const Counts added = _added;
        _store->setMerged(kKey, [afresh, added](const std::optional<std::string>& text) {
            std::optional<Counts> stored = text ? decode(*text) : std::nullopt;
            // A value on disk that is not progress gives way to what this run knows.
            if (!stored) return encode(afresh);
            add(*stored, added);
            return encode(*stored);
        });
        if (!_store->flush()) return false;
        _lastSave = nowMs;
        _added = Counts{};
        // Read back because the merge may have brought in another copy's progress; `afresh` stands
        // in if that gives nothing usable.
        std::optional<std::string> text = _store->get(kKey);
        std::optional<Counts> stored = text ? decode(*text) : std::nullopt;
        _stored = stored ? *stored : afresh;
        return true;
    } catch (const std::exception& e) {
        log(std::string("progress: save failed: ") + e.what());
        return false;
    }
}

ReadingProgress::Counts ReadingProgress::counts() const {
    Counts all = _stored;
    add(all, _added);
    return all;
}

// Leaves out the span since the last account() and any part of a second still pending.
long long ReadingProgress::secondsOn(const std::string& day) const {
    Counts all = counts();
    auto it = all.days.find(day);
    return it == all.days.end() ? 0 : it->second;
}

}  // namespace app
