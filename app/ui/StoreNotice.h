#pragma once

namespace app {

class Session;

// A line at the foot of the reader for the grown-up, shown while the bookmarks' saves fail (a
// full disk, a read-only or missing folder, a file that is no store) and gone at the first save
// that works. It is quiet on purpose: the child reads on, and nothing asks to be tapped.
class StoreNotice {
  public:
    static constexpr const char* kName = "txtStoreNotice";
    static constexpr const char* kText = "Bookmarks cannot be saved on this device right now";

    // Follows the saves of the session's bookmarks, on the session's document while there is
    // one.
    static void attach(Session& session);
};

}  // namespace app
