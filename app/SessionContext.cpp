/*
 * Answers what clips ask by passing each request to the session, and holds nothing but the
 * reference to it. The non-const references it returns are the session's own members, so a change
 * made through them holds for the whole app. Requests that act on the main timeline are dropped
 * while there is none.
 */
#include "app/SessionContext.h"

#include "app/Lectern.h"
#include "app/Session.h"
#include "app/ui/ParentGate.h"

namespace app {

const platform::Services& SessionContext::services() const { return _session.services; }

const Constants& SessionContext::settings() const { return _session.constants; }

const std::string& SessionContext::language() const { return _session.lang; }

Config& SessionContext::touchSettings() { return _session.touch; }

BookmarkStore& SessionContext::bookmarks() { return _session.bookmarks; }

SpeakingItem& SessionContext::speaking() { return _session.speaking; }

SoundState& SessionContext::sound() { return _session.sound; }

rt::Clip* SessionContext::mainTimeline() const { return _session.mainTimeline(); }

void SessionContext::stopAllSound() {
    if (Lectern* main = _session.getInstance()) main->stopAllSound();
}

void SessionContext::holdTaps() {
    if (rt::Clip* root = mainTimeline()) _session.taps.hold(*root);
}

void SessionContext::refreshPage() {
    if (Lectern* main = _session.getInstance()) main->refreshPage();
}

// ParentGate decides when `action` runs and what is returned; the action is moved along, not
// called here.
bool SessionContext::askParent(const std::string& what, std::function<void()> action) {
    return ParentGate::ask(_session, what, std::move(action));
}

void SessionContext::log(const std::string& line) const { _session.log(line); }

double SessionContext::uniform() { return _session.uniform(); }

}  // namespace app
