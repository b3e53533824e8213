#pragma once
#include <memory>

namespace rt {
class Clip;
}

namespace app {

class Session;

// "For grown-ups": reached from the credits through the parent gate, the one place where a
// grown-up turns the recording mode on, deletes every recording and reads what is recorded,
// where it stays and how to delete it. Made by code over everything; "Close" or the back key
// closes it.
class GrownUpsScreen {
  public:
    // Puts the way in on the credits overlay.
    static void addEntry(Session& session, rt::Clip& credits);
    static void open(Session& session);
    static void close(Session& session);
    // The back key: closes the screen; false when it is not open.
    static bool backKey(Session& session);
};

}  // namespace app
