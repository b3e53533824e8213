#include "platform/desktop/DesktopRating.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/common/CheckedFile.h"

namespace fs = std::filesystem;

namespace platform::desktop {

DesktopRating::DesktopRating(Log& log, Post post, Browser& browser, Options options)
    : _log(log), _post(std::move(post)), _browser(browser), _options(std::move(options)) {
    load();
}

std::int64_t DesktopRating::now() const {
    if (_options.clock) return _options.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void DesktopRating::load() {
    if (_options.dataDir.empty()) return;
    fs::path file = fs::path(_options.dataDir) / kStateFile;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec))) return;
    // A FIFO, a device or a huge file in its place is refused at once, unread.
    std::string error;
    std::optional<std::string> text =
        CheckedFile::read(file.string(), CheckedFile::kSettingsCap, &error);
    if (!text) {
        _log.line("rating: unreadable " + file.string() + " (" + error +
                  "); counting launches afresh");
        return;
    }
    // A broken file costs the count, never the start-up.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object() ||
        !j.value("launches", nlohmann::json()).is_number_integer()) {
        _log.line("rating: unreadable " + file.string() + "; counting launches afresh");
        return;
    }
    // Read wide and clamped: a count is what the file says, and a file can say anything.
    const nlohmann::json& launches = j["launches"];
    _launches =
        launches.is_number_unsigned()
            ? static_cast<int>(std::min<std::uint64_t>(launches.get<std::uint64_t>(), kMaxLaunches))
            : static_cast<int>(
                  std::clamp<std::int64_t>(launches.get<std::int64_t>(), 0, kMaxLaunches));
    if (j.contains("remindAfter") && j["remindAfter"].is_number_integer())
        _remindAfter = j["remindAfter"].get<std::int64_t>();
    if (j.contains("finished") && j["finished"].is_boolean()) _finished = j["finished"].get<bool>();
}

void DesktopRating::save() {
    if (_options.dataDir.empty()) return;
    nlohmann::json j{
        {"launches", _launches}, {"remindAfter", _remindAfter}, {"finished", _finished}};
    std::error_code ec;
    fs::create_directories(_options.dataDir, ec);
    fs::path file = fs::path(_options.dataDir) / kStateFile;
    // A crash mid-write leaves the old count, not half a file.
    std::string error;
    if (!CheckedFile::replace(file.string(), ".tmp", j.dump() + "\n", &error))
        _log.line("rating: cannot write " + error);
}

void DesktopRating::setApplicationId(const std::string& id, AppIdKind kind) {
    _id = id;
    _kind = kind;
}

void DesktopRating::retrieveApplicationId() {
    // The answer comes later, as a store's would, never inside the caller's own call.
    _post([this] {
        if (!_options.applicationId.empty()) {
            if (_onId) _onId(_options.applicationId);
        } else if (_onError) {
            _onError("unavailable", "no store installed this app");
        }
    });
}

void DesktopRating::onIdRetrieved(std::function<void(const std::string& id)> fn) {
    _onId = std::move(fn);
}

void DesktopRating::onIdError(std::function<void(const std::string&, const std::string&)> fn) {
    _onError = std::move(fn);
}

void DesktopRating::applicationLaunched() {
    if (_launches < kMaxLaunches) ++_launches;
    save();
    // Not over the start screen, where only a child may be: it waits for a grown-up.
    _due = !_finished && _launchesUntilPrompt > 0 && _launches >= _launchesUntilPrompt &&
           now() >= _remindAfter;
}

void DesktopRating::grownUpPresent() {
    if (!_due || _prompting) return;
    _due = false;
    askBehindTheGate();
}

void DesktopRating::askBehindTheGate() {
    if (!_gate) return showRatingDialog();
    _gate([this] { showRatingDialog(); }, [this] { answered(Choice::Later); });
}

std::string DesktopRating::storePage(const std::string& id, AppIdKind kind) {
    if (id.empty()) return {};
    if (kind == AppIdKind::IOS) return "https://apps.apple.com/app/id" + id;
    return "https://play.google.com/store/apps/details?id=" + id;
}

void DesktopRating::showRatingDialog() {
    // One prompt at a time: a second request while it stands is the same request.
    if (_prompting) return;
    _prompting = true;
    auto answer = [this](Choice choice) { answered(choice); };
    if (_options.prompt) return _options.prompt(answer);
    if (!_stage || !DesktopRatingPrompt::show(*_stage, answer)) {
        _log.line("rating: no display to show the prompt on");
        answered(Choice::Later);
    }
}

void DesktopRating::answered(Choice choice) {
    _prompting = false;
    switch (choice) {
        case Choice::Rate: {
            _finished = true;
            std::string page = storePage(_id, _kind);
            if (page.empty())
                _log.line("rating: no application id, so no store page to open");
            else
                _browser.open(page, "_blank");
            break;
        }
        case Choice::Later:
            // Two days add 2 * 24 * 3600 = 172800 seconds. Widening before the multiplication
            // keeps large day counts from overflowing an int.
            _remindAfter = now() + static_cast<std::int64_t>(_daysUntilReminding) * 24 * 3600;
            break;
        case Choice::Never:
            _finished = true;
            break;
    }
    save();
}

}  // namespace platform::desktop
