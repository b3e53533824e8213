/*
 * Plays the store rating service from configured answers and records the dialog instead of showing
 * one. Launches are counted against a threshold, and grownUpPresent checks that count to decide
 * whether the prompt is due. Apart from the setter and getters in the header, each public method
 * goes through require() first, so an unsupported device throws before any state changes.
 */
#include "platform/headless/HeadlessRating.h"

namespace platform {

HeadlessRating::HeadlessRating(const HeadlessConfig& config, Recorder& recorder, Post post)
    : _config(config), _recorder(recorder), _post(std::move(post)) {}

void HeadlessRating::require() const {
    if (!_config.ratingSupported) throw ServiceError("rating service not available on this device");
}

bool HeadlessRating::isSupported() {
    require();
    return true;
}

InstallerStore HeadlessRating::installerStore() {
    require();
    return _config.installerStore();
}

void HeadlessRating::setApplicationId(const std::string& id, AppIdKind kind) {
    require();
    _appId = id;
    _appIdKind = kind;
}

void HeadlessRating::retrieveApplicationId() {
    require();
    // Handlers and answer are looked up when the callback runs, so a handler set after this call
    // but before then still gets the answer.
    _post([this] {
        if (_config.retrieveOk) {
            // A store that knows the app answers with its package id.
            std::string id =
                _config.retrieveId.empty() ? _config.settingsAndroidId : _config.retrieveId;
            if (_onId) _onId(id);
        } else if (_onError) {
            _onError(_config.retrieveCode, _config.retrieveText);
        }
    });
}

void HeadlessRating::onIdRetrieved(std::function<void(const std::string& id)> fn) {
    require();
    _onId = std::move(fn);
}

void HeadlessRating::onIdError(
    std::function<void(const std::string& code, const std::string& text)> fn) {
    require();
    _onError = std::move(fn);
}

void HeadlessRating::setLaunchesUntilPrompt(int n) {
    require();
    _launchesUntilPrompt = n;
}

void HeadlessRating::setDaysUntilReminding(int days) {
    require();
    _daysUntilReminding = days;
}

void HeadlessRating::applicationLaunched() {
    require();
    ++_launches;
}

void HeadlessRating::grownUpPresent() {
    require();
    // With a threshold of 3, the third launch makes the prompt due; zero or less turns it off.
    if (_prompted || _launchesUntilPrompt <= 0 || _launches < _launchesUntilPrompt) return;
    // Set before the gate is asked, so a refusal also uses up this run's prompt.
    _prompted = true;
    if (_promptGate)
        _promptGate([this] { showRatingDialog(); }, [] {});
    else
        showRatingDialog();
}

void HeadlessRating::showRatingDialog() {
    require();
    ExternalEvent e;
    e.kind = ExternalEvent::Kind::Rate;
    _recorder.external(std::move(e));
}

}  // namespace platform
